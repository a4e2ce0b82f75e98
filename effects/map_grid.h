// MapGrid and BlockMapper: the frame drawn from texture coordinates and
// shades known only at the corners of 8 x 8-pixel blocks.
//
// The grid has 51 x 38 records; column c, row r sits on frame pixel (8c, 8r),
// so its 50 x 37 blocks cover frame columns 0 to 399 and rows 0 to 295. The
// ray-cast views fill it (one ray per record instead of one per pixel) and
// the BlockMapper interpolates across each block.
#pragma once

#include <cstdint>

namespace effects {

struct MapRecord {
  int16_t u = 0;      // texture column in quarter texels (4 units per texel)
  int16_t v = 0;      // texture row in quarter texels
  int16_t shade = 0;  // 0 shows the texture, 255 white
  int16_t unused = 0;
};

struct MapGrid {
  static constexpr int kColumns = 51;
  static constexpr int kRows = 38;

  MapRecord records[kColumns * kRows];  // row after row

  MapRecord& At(int row, int column) { return records[row * kColumns + column]; }
  const MapRecord& At(int row, int column) const {
    return records[row * kColumns + column];
  }
};

// The grid that the opening part's views fill and map from.
extern MapGrid map_grid;

// Frame and texture geometry the mapper is built for.
inline constexpr int kMapFrameWidth = 400;     // destination pixels per row
inline constexpr int kMapFrameRows = 296;      // rows 296 to 299 are not touched
inline constexpr int kMapTextureSize = 256;    // texture is 256 x 256, wrapping

// Fills frame rows 0 to 295 block by block. Within a block the texture
// coordinate runs linearly (8.16 fixed point, wrapping at 256 in both
// directions) and the shade is walked per pair of pixels; the shade is added
// to all four bytes of each texel with saturation at 255, so shade 255 is
// white. Blocks whose four corner shades are 255 are skipped and keep what
// the frame held. texture: 256 x 256 pixels; destination: a 400-pixel-wide
// frame of at least 296 rows.
void BlockMapper(const MapGrid& grid, const uint32_t* texture,
                 uint32_t* destination);

}  // namespace effects
