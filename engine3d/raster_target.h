// The raster target: the size of the picture that the triangle rasteriser,
// its span fillers and the flare blitter draw into, with the first and last
// clip rows and a table of row offsets.
//
// There is one raster target for the whole process. The effects set it once
// (400 x 300 at 32 bits) before their first triangle; every triangle drawn
// afterwards is clipped against it, so the frame buffer and depth buffer
// handed to the rasteriser must hold at least width x height values.
#pragma once

#include <cstdint>

namespace engine3d {

constexpr int32_t kRasterMaxRows = 768;  // room in the row-offset table

struct RasterTarget {
  int32_t width = 0;           // pixels per row
  int32_t height = 0;          // rows, 1 to kRasterMaxRows
  int32_t bits_per_pixel = 0;  // as given (the effects pass 32)
  int32_t first_clip_row = 0;  // rows drawn are > first and < last clip row
  int32_t last_clip_row = 0;
  uint32_t row_offsets[kRasterMaxRows] = {};  // row y starts at pixel y x width
};

// Stores the size, sets the clip rows to 0 and height and fills the
// row-offset table for `height` rows. Returns 1, or 0 (target unchanged) when
// the width is not positive or the height is not 1 to kRasterMaxRows.
int SetRasterTarget(int32_t width, int32_t height, int32_t bits_per_pixel);

// The process-wide raster target (all zero until SetRasterTarget succeeds;
// a zero-sized target draws nothing).
const RasterTarget& CurrentRasterTarget();

}  // namespace engine3d
