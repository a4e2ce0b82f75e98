#include "engine3d/aa_line.h"

namespace engine3d {

void DrawLine(const LineRecord&, resources::Picture&) {}

}  // namespace engine3d
