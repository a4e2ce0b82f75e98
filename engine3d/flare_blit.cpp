#include "engine3d/flare_blit.h"

namespace engine3d {

void DrawFlare(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
               const uint32_t*, uint32_t*, uint32_t, int32_t, int32_t) {}

}  // namespace engine3d
