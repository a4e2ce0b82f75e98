// The opening part's two ray-cast views. Each casts one ray per MapGrid
// record (51 x 38, on the corners of the 8 x 8 blocks) and stores the texture
// coordinate and shade where the ray ends; the BlockMapper fills the frame
// from the grid. Angles are in degrees; every float-to-integer conversion
// truncates toward zero and the records keep the low 16 bits of the 32-bit
// result.
#pragma once

#include <cstdint>

#include "effects/map_grid.h"

namespace effects {

// A flight between two planes: rays going down (+y) end on the plane
// y = cy + |H - cy|, rays going up on y = cy - |H + cy|. Whatever ends at
// y <= 0 (the lower plane at the opening's camera height) is white; the
// rest fades to white with the squared distance. The directions are
// M (c - 25, r - 19, picture distance), M = rotation (angle1, angle2, angle3).
void PlaneGrid(MapGrid& grid, float camera_x, float camera_y, float camera_z,
               float angle1, float angle2, float angle3,
               float picture_distance, float plane_height);

// A flight down a tube of radius 1200 around the z axis. The end point of
// each ray is pulled in and out by the wobble factor (0: none), its texture
// coordinate is the distance along the axis and the angle around it (mirrored
// into one quadrant), and everything more than fog distance along the axis
// from the camera turns white by 1 per 100 units. Rays that never meet the
// wall are white.
void TubeGrid(MapGrid& grid, float camera_x, float camera_y, float camera_z,
              float angle1, float angle2, float angle3, float fog_distance,
              float wobble);

// Float to 32-bit integer, truncating toward zero; a value out of range (or
// not a number) gives INT32_MIN, as the processor's conversion does.
int32_t TruncateToInt32(double value);

}  // namespace effects
