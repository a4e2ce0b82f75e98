// The anti-aliased line drawer: a line one pixel wide whose colour is shared
// between the two pixels on either side of it along its minor axis, added to
// the picture with saturation.
#pragma once

#include <cstdint>

#include "resources/picture.h"

namespace engine3d {

struct LineRecord {
  double x0 = 0.0;
  double x1 = 0.0;
  double y0 = 0.0;
  double y1 = 0.0;
  uint32_t colour = 0;  // 0x00RRGGBB
  uint32_t red = 0;     // the colour's red, green and blue, 0 to 255
  uint32_t green = 0;
  uint32_t blue = 0;
};

// Draws the line from (x0, y0) to (x1, y1) into a 32-bit target picture. It
// is clipped to the rectangle from 2 to width - 2 and 2 to height - 2; red,
// green and blue of each pixel saturate at 255 and its top byte is kept.
void DrawLine(const LineRecord& line, resources::Picture& target);

}  // namespace engine3d
