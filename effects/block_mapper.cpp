#include <cstdlib>

#include "effects/map_grid.h"

namespace effects {

MapGrid map_grid;

namespace {

constexpr int kBlockSize = 8;
constexpr int kBlockColumns = MapGrid::kColumns - 1;  // 50
constexpr int kBlockRows = MapGrid::kRows - 1;        // 37

// A corner in fixed point: U and V as 16.16 with the texel index in the
// integer part (a quarter texel is 2^14), S as shade x 2^16.
struct Corner {
  int32_t u, v, s;
};

Corner FixedPoint(const MapRecord& record) {
  return {record.u * (1 << 14), record.v * (1 << 14), record.shade * (1 << 16)};
}

// One eighth of the way from a to b, rounded towards minus infinity (an
// arithmetic shift, as the walk has always used).
int32_t EighthStep(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(b) - static_cast<uint32_t>(a)) >> 3;
}

// a += step with the 32-bit wrap of the registers the walk was designed for
// (only garbage shades far outside 0..255 ever get near it).
void Advance(Corner& a, const Corner& step) {
  a.u = static_cast<int32_t>(static_cast<uint32_t>(a.u) + static_cast<uint32_t>(step.u));
  a.v = static_cast<int32_t>(static_cast<uint32_t>(a.v) + static_cast<uint32_t>(step.v));
  a.s = static_cast<int32_t>(static_cast<uint32_t>(a.s) + static_cast<uint32_t>(step.s));
}

uint8_t SaturateByte(int value) {
  return static_cast<uint8_t>(value < 0 ? 0 : (value > 255 ? 255 : value));
}

// Adds shade to each of the four bytes of texel, saturating at 255.
uint32_t AddShade(uint32_t texel, uint32_t shade) {
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const uint32_t sum = ((texel >> shift) & 0xFF) + shade;
    out |= (sum > 255 ? 255u : sum) << shift;
  }
  return out;
}

// One 8-pixel row of a block: texture walk from (u, v) by (du, dv) per pixel
// and shade walk from s by ds, written to out[0..7].
void MapRow(const uint32_t* texture, uint32_t* out, uint32_t u, uint32_t v,
            int32_t s, int32_t du, int32_t dv, int32_t ds) {
  // The shade moves per pair of pixels: the even pixel starts at s0, the odd
  // one at s0 plus twice the per-pixel step, and before each pair is written
  // both move once more by that doubled step, saturating at 0 and 255.
  // The pair holds bytes; a valid grid keeps s0 within 0..255 anyway.
  const int s0 = (s >> 16) & 0xFF;
  const int step = ds >> 15;
  const int amount = std::abs(step) & 0xFF;
  const int move = step < 0 ? -amount : amount;
  int even = s0;
  int odd = SaturateByte(s0 + step);
  for (int pair = 0; pair < kBlockSize / 2; ++pair) {
    even = SaturateByte(even + move);
    odd = SaturateByte(odd + move);
    for (int half = 0; half < 2; ++half) {
      const uint32_t column = (u >> 16) & 0xFF;
      const uint32_t row = (v >> 16) & 0xFF;
      const uint32_t texel = texture[row * kMapTextureSize + column];
      *out++ = AddShade(texel, static_cast<uint32_t>(half == 0 ? even : odd));
      u += static_cast<uint32_t>(du);
      v += static_cast<uint32_t>(dv);
    }
  }
}

}  // namespace

void BlockMapper(const MapGrid& grid, const uint32_t* texture,
                 uint32_t* destination) {
  for (int by = 0; by < kBlockRows; ++by) {
    for (int bx = 0; bx < kBlockColumns; ++bx) {
      const Corner top_left = FixedPoint(grid.At(by, bx));
      const Corner top_right = FixedPoint(grid.At(by, bx + 1));
      const Corner bottom_left = FixedPoint(grid.At(by + 1, bx));
      const Corner bottom_right = FixedPoint(grid.At(by + 1, bx + 1));

      const Corner left_step = {EighthStep(top_left.u, bottom_left.u),
                                EighthStep(top_left.v, bottom_left.v),
                                EighthStep(top_left.s, bottom_left.s)};
      const Corner right_step = {EighthStep(top_right.u, bottom_right.u),
                                 EighthStep(top_right.v, bottom_right.v),
                                 EighthStep(top_right.s, bottom_right.s)};

      // Fully white blocks (all four corner shades 255) keep the frame.
      constexpr int32_t kWhite = 255 << 16;
      if (top_left.s == kWhite && top_right.s == kWhite && left_step.s == 0 &&
          right_step.s == 0) {
        continue;
      }

      Corner left = top_left;
      Corner right = top_right;
      uint32_t* row_out =
          destination + (by * kBlockSize) * kMapFrameWidth + bx * kBlockSize;
      for (int y = 0; y < kBlockSize; ++y) {
        MapRow(texture, row_out, static_cast<uint32_t>(left.u),
               static_cast<uint32_t>(left.v), left.s,
               EighthStep(left.u, right.u), EighthStep(left.v, right.v),
               EighthStep(left.s, right.s));
        Advance(left, left_step);
        Advance(right, right_step);
        row_out += kMapFrameWidth;
      }
    }
  }
}

}  // namespace effects
