#include "engine3d/raster_target.h"

namespace engine3d {

namespace {
RasterTarget raster_target;
}  // namespace

int SetRasterTarget(int32_t width, int32_t height, int32_t bits_per_pixel) {
  // The row-offset table has room for kRasterMaxRows rows; a larger height
  // would write past it.
  if (width <= 0 || height <= 0 || height > kRasterMaxRows) return 0;
  raster_target.width = width;
  raster_target.height = height;
  raster_target.bits_per_pixel = bits_per_pixel;
  raster_target.first_clip_row = 0;
  raster_target.last_clip_row = height;
  for (int32_t y = 0; y < height; ++y) {
    raster_target.row_offsets[y] = static_cast<uint32_t>(y) * static_cast<uint32_t>(width);
  }
  return 1;
}

const RasterTarget& CurrentRasterTarget() { return raster_target; }

}  // namespace engine3d
