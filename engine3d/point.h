// Point: one vertex of a mesh as the point arrays hold it.
#pragma once

#include <cstdint>

namespace engine3d {

struct Point {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  uint16_t flags = 0;    // clip bits in view-space points; unused elsewhere
  uint16_t surface = 0;  // surface of the polygons that use the point
};
static_assert(sizeof(Point) == 16, "a point is three floats and one 32-bit word");

}  // namespace engine3d
