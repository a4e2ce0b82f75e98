#include <cstdlib>

#include "effects/block_mapper_paths.h"
#include "effects/map_grid.h"

#if defined(KAVLAN_BLOCK_MAPPER_SSE2)
#include <emmintrin.h>
#endif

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
// arithmetic shift), in 32-bit registers that wrap.
int32_t EighthStep(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(b) - static_cast<uint32_t>(a)) >> 3;
}

// a += step with the 32-bit wrap (only garbage shades far outside 0..255
// ever get near it).
void Advance(Corner& a, const Corner& step) {
  a.u = static_cast<int32_t>(static_cast<uint32_t>(a.u) + static_cast<uint32_t>(step.u));
  a.v = static_cast<int32_t>(static_cast<uint32_t>(a.v) + static_cast<uint32_t>(step.v));
  a.s = static_cast<int32_t>(static_cast<uint32_t>(a.s) + static_cast<uint32_t>(step.s));
}

int SaturateByte(int value) { return value < 0 ? 0 : (value > 255 ? 255 : value); }

// The texture walk and shade walk of one 8-pixel block row.
struct RowWalk {
  uint32_t u, v;    // 8.16 texel position; only the low 8 integer bits count
  int32_t du, dv;   // per pixel
  uint32_t shades[kBlockSize];
};

// The shade moves per pair of pixels: the even pixel starts at s0, the odd
// one at s0 plus the doubled per-pixel step (limited to 0..255), and before
// each pair is written both move once more by that doubled step, saturating
// at 0 and 255. So the shade runs from about s0 + 2d to s0 + 10d across the
// row (d the per-pixel step) rather than from s0 to s0 + 7d.
void WalkShades(int32_t s, int32_t ds, uint32_t* shades) {
  const int s0 = (s >> 16) & 0xFF;  // a byte; a valid grid keeps it in 0..255
  const int step = ds >> 15;
  // The move is the step's magnitude as a byte (a step of 0 moves nothing).
  const int amount = std::abs(step) & 0xFF;
  const int move = step < 0 ? -amount : amount;
  int even = s0;
  int odd = SaturateByte(s0 + step);
  for (int pair = 0; pair < kBlockSize / 2; ++pair) {
    even = SaturateByte(even + move);
    odd = SaturateByte(odd + move);
    shades[2 * pair] = uint32_t(even);
    shades[2 * pair + 1] = uint32_t(odd);
  }
}

// The texel under the walk; column and row wrap at 256.
uint32_t Fetch(const uint32_t* texture, uint32_t u, uint32_t v) {
  return texture[((v >> 16) & 0xFF) * kMapTextureSize + ((u >> 16) & 0xFF)];
}

// Adds shade (0..255) to each of the four bytes of texel, saturating at 255:
// a byte-wise add without carries between the bytes, then every byte that
// carried out is set to 255.
uint32_t AddShade(uint32_t texel, uint32_t shade) {
  const uint32_t s = shade * 0x01010101u;
  const uint32_t low = (texel & 0x7F7F7F7Fu) + (s & 0x7F7F7F7Fu);
  const uint32_t sum = low ^ ((texel ^ s) & 0x80808080u);
  const uint32_t carry = ((texel & s) | ((texel | s) & ~sum)) & 0x80808080u;
  return sum | ((carry >> 7) * 0xFFu);
}

void WriteRowPlain(const uint32_t* texture, const RowWalk& walk, uint32_t* out) {
  uint32_t u = walk.u, v = walk.v;
  for (int x = 0; x < kBlockSize; ++x) {
    out[x] = AddShade(Fetch(texture, u, v), walk.shades[x]);
    u += static_cast<uint32_t>(walk.du);
    v += static_cast<uint32_t>(walk.dv);
  }
}

#if defined(KAVLAN_BLOCK_MAPPER_SSE2)
void WriteRowSse2(const uint32_t* texture, const RowWalk& walk, uint32_t* out) {
  uint32_t texels[kBlockSize];
  uint32_t shades[kBlockSize];
  uint32_t u = walk.u, v = walk.v;
  for (int x = 0; x < kBlockSize; ++x) {
    texels[x] = Fetch(texture, u, v);
    shades[x] = walk.shades[x] * 0x01010101u;  // the shade in all four bytes
    u += static_cast<uint32_t>(walk.du);
    v += static_cast<uint32_t>(walk.dv);
  }
  for (int half = 0; half < kBlockSize; half += 4) {
    const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(texels + half));
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(shades + half));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + half), _mm_adds_epu8(t, s));
  }
}
#endif

template <void (*WriteRow)(const uint32_t*, const RowWalk&, uint32_t*)>
void MapBlocks(const MapGrid& grid, const uint32_t* texture, uint32_t* destination) {
  for (int by = 0; by < kBlockRows; ++by) {
    for (int bx = 0; bx < kBlockColumns; ++bx) {
      const Corner top_left = FixedPoint(grid.At(by, bx));
      const Corner top_right = FixedPoint(grid.At(by, bx + 1));
      const Corner bottom_left = FixedPoint(grid.At(by + 1, bx));
      const Corner bottom_right = FixedPoint(grid.At(by + 1, bx + 1));

      // Edge steps per pixel row down the block's left and right sides.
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
      uint32_t* out = destination + (by * kBlockSize) * kMapFrameWidth + bx * kBlockSize;
      for (int y = 0; y < kBlockSize; ++y) {
        RowWalk walk;
        walk.u = static_cast<uint32_t>(left.u);
        walk.v = static_cast<uint32_t>(left.v);
        walk.du = EighthStep(left.u, right.u);
        walk.dv = EighthStep(left.v, right.v);
        WalkShades(left.s, EighthStep(left.s, right.s), walk.shades);
        WriteRow(texture, walk, out);
        Advance(left, left_step);
        Advance(right, right_step);
        out += kMapFrameWidth;
      }
    }
  }
}

}  // namespace

namespace detail {

void BlockMapperPlain(const MapGrid& grid, const uint32_t* texture,
                      uint32_t* destination) {
  MapBlocks<WriteRowPlain>(grid, texture, destination);
}

#if defined(KAVLAN_BLOCK_MAPPER_SSE2)
void BlockMapperSse2(const MapGrid& grid, const uint32_t* texture,
                     uint32_t* destination) {
  MapBlocks<WriteRowSse2>(grid, texture, destination);
}
#endif

}  // namespace detail

void BlockMapper(const MapGrid& grid, const uint32_t* texture, uint32_t* destination) {
#if defined(KAVLAN_BLOCK_MAPPER_SSE2)
  detail::BlockMapperSse2(grid, texture, destination);
#else
  detail::BlockMapperPlain(grid, texture, destination);
#endif
}

}  // namespace effects
