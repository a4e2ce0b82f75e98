#include "engine3d/triangle_setup.h"

namespace engine3d {

void RasteriseTriangle(TriangleSetup& setup) { (void)setup; }

}  // namespace engine3d
