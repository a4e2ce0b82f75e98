// The block mapper: texture walk, wrap, shade walk and the white-block skip.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "effects/block_mapper_paths.h"
#include "effects/map_grid.h"

namespace effects {
namespace {

constexpr int kWidth = 400;
constexpr int kHeight = 300;
constexpr uint32_t kUntouched = 0xDEADBEEF;

// Texel (row, column) = 0x01RRCC00 | column: row and column readable back,
// and a fourth byte that shows it is kept with shade 0.
uint32_t Texel(int row, int column) {
  return 0x01000000u | uint32_t(row) << 16 | uint32_t(column) << 8 | uint32_t(column);
}

std::vector<uint32_t> NumberedTexture() {
  std::vector<uint32_t> texture(256 * 256);
  for (int row = 0; row < 256; ++row) {
    for (int column = 0; column < 256; ++column) texture[row * 256 + column] = Texel(row, column);
  }
  return texture;
}

struct Frame {
  std::vector<uint32_t> pixels = std::vector<uint32_t>(kWidth * kHeight, kUntouched);
  uint32_t At(int x, int y) const { return pixels[y * kWidth + x]; }
};

MapGrid Uniform(int16_t u, int16_t v, int16_t shade) {
  MapGrid grid;
  for (MapRecord& r : grid.records) r = {u, v, shade, 0};
  return grid;
}

TEST(BlockMapper, ZeroGridFillsRowsAbove296WithTheFirstTexel) {
  const auto texture = NumberedTexture();
  Frame frame;
  BlockMapper(Uniform(0, 0, 0), texture.data(), frame.pixels.data());
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      ASSERT_EQ(frame.At(x, y), y < 296 ? Texel(0, 0) : kUntouched) << x << "," << y;
    }
  }
}

TEST(BlockMapper, URampOf32PerColumnShowsOneTexelPerPixelAndWraps) {
  const auto texture = NumberedTexture();
  MapGrid grid = Uniform(0, 0, 0);
  for (int r = 0; r < MapGrid::kRows; ++r) {
    for (int c = 0; c < MapGrid::kColumns; ++c) grid.At(r, c).u = int16_t(32 * c);
  }
  Frame frame;
  BlockMapper(grid, texture.data(), frame.pixels.data());
  for (int y : {0, 7, 8, 150, 295}) {
    for (int x = 0; x < kWidth; ++x) {
      ASSERT_EQ(frame.At(x, y), Texel(0, x & 255)) << x << "," << y;
    }
  }
}

TEST(BlockMapper, TextureWrapsFrom255To0InBothDirections) {
  const auto texture = NumberedTexture();
  // One block whose corners sit on texel 255 and texel 263 both across and
  // down: the walk goes 255, 0, 1, ... 6 in each direction.
  MapGrid grid = Uniform(0, 0, 0);
  grid.At(0, 0) = {1020, 1020, 0, 0};
  grid.At(0, 1) = {1052, 1020, 0, 0};
  grid.At(1, 0) = {1020, 1052, 0, 0};
  grid.At(1, 1) = {1052, 1052, 0, 0};
  Frame frame;
  BlockMapper(grid, texture.data(), frame.pixels.data());
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      EXPECT_EQ(frame.At(x, y), Texel((255 + y) & 255, (255 + x) & 255)) << x << "," << y;
    }
  }
}

TEST(BlockMapper, SkipsBlocksWhoseFourCornersAreWhiteOnly) {
  const auto texture = NumberedTexture();
  MapGrid grid = Uniform(0, 0, 255);
  // Block (row 5, column 10) has one corner at 254: it is drawn, and so are
  // the three other blocks that share that corner.
  grid.At(6, 11).shade = 254;
  Frame frame;
  BlockMapper(grid, texture.data(), frame.pixels.data());
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const bool near_grey_corner = x >= 80 && x < 96 && y >= 40 && y < 56;
      if (!near_grey_corner) {
        ASSERT_EQ(frame.At(x, y), kUntouched) << x << "," << y;
      }
    }
  }
  EXPECT_NE(frame.At(80, 40), kUntouched);
  EXPECT_NE(frame.At(95, 55), kUntouched);
}

TEST(BlockMapper, ShadeSaturatesEveryByteIncludingTheFourth) {
  const std::vector<uint32_t> texture(256 * 256, 0x00808080);
  Frame frame;
  BlockMapper(Uniform(0, 0, 128), texture.data(), frame.pixels.data());
  EXPECT_EQ(frame.At(0, 0), 0x80FFFFFFu);
  EXPECT_EQ(frame.At(399, 295), 0x80FFFFFFu);
}

// The shade of one block drawn on a black texture, where every byte of a
// pixel then equals its shade. Rows are walked per pair of pixels: the even
// pixel starts at s0 = left shade, the odd one at s0 + 2d (d the per-pixel
// step, from shifts that round down), and both move by 2d before each pair.
struct ShadeCase {
  const char* what;
  int16_t top_left, top_right, bottom_left, bottom_right;
  std::array<std::array<int, 8>, 8> rows;
};

class BlockMapperShade : public ::testing::TestWithParam<ShadeCase> {};

TEST_P(BlockMapperShade, FollowsThePairWalk) {
  const ShadeCase& c = GetParam();
  const std::vector<uint32_t> texture(256 * 256, 0);
  MapGrid grid = Uniform(0, 0, 0);
  grid.At(2, 3).shade = c.top_left;
  grid.At(2, 4).shade = c.top_right;
  grid.At(3, 3).shade = c.bottom_left;
  grid.At(3, 4).shade = c.bottom_right;
  Frame frame;
  BlockMapper(grid, texture.data(), frame.pixels.data());
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      const uint32_t s = uint32_t(c.rows[y][x]);
      EXPECT_EQ(frame.At(24 + x, 16 + y), s * 0x01010101u) << c.what << " pixel " << x << "," << y;
    }
  }
}

// Rows of a block whose shade is the same in each row.
constexpr std::array<std::array<int, 8>, 8> Repeat(std::array<int, 8> row) {
  return {row, row, row, row, row, row, row, row};
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BlockMapperShade,
    ::testing::Values(
        // Left edge 0 to 80 (10 per row), right edge 64 to 22 (-6 per row):
        // the doubled step falls from 16 by 4 per row and turns negative.
        ShadeCase{"gradient in both directions", 0, 64, 80, 16,
                  {{{16, 32, 32, 48, 48, 64, 64, 80},
                    {22, 34, 34, 46, 46, 58, 58, 70},
                    {28, 36, 36, 44, 44, 52, 52, 60},
                    {34, 38, 38, 42, 42, 46, 46, 50},
                    {40, 40, 40, 40, 40, 40, 40, 40},
                    {46, 42, 42, 38, 38, 34, 34, 30},
                    {52, 44, 44, 36, 36, 28, 28, 20},
                    {58, 46, 46, 34, 34, 22, 22, 10}}}},
        // 55 / 8 per pixel: the doubled step is 13 (rounded down), and the
        // last odd pixel saturates at 255.
        ShadeCase{"rising step saturates at 255", 200, 255, 200, 255,
                  Repeat({213, 226, 226, 239, 239, 252, 252, 255})},
        // -10 / 8 per pixel: the doubled step rounds down to -3, and the
        // walk stops at 0.
        ShadeCase{"falling step rounds down and stops at 0", 10, 0, 10, 0,
                  Repeat({7, 4, 4, 1, 1, 0, 0, 0})},
        // Left edge 0 to 7: 7 x 2^16 / 8 per row, rounded down to 0.875.
        ShadeCase{"edge step in fixed point", 0, 0, 7, 7,
                  {{{0, 0, 0, 0, 0, 0, 0, 0},
                    {0, 0, 0, 0, 0, 0, 0, 0},
                    {1, 1, 1, 1, 1, 1, 1, 1},
                    {2, 2, 2, 2, 2, 2, 2, 2},
                    {3, 3, 3, 3, 3, 3, 3, 3},
                    {4, 4, 4, 4, 4, 4, 4, 4},
                    {5, 5, 5, 5, 5, 5, 5, 5},
                    {6, 6, 6, 6, 6, 6, 6, 6}}}}));

#if defined(KAVLAN_BLOCK_MAPPER_SSE2)
TEST(BlockMapper, VectorPathMatchesThePlainOne) {
  // Grids of random corners, from tame (shades within 0..255, some white
  // blocks) to wild (any 16-bit value), over a random texture.
  uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  std::vector<uint32_t> texture(256 * 256);
  for (uint32_t& texel : texture) texel = next() * 2654435761u;

  for (int round = 0; round < 6; ++round) {
    const bool wild = round >= 3;
    MapGrid grid;
    for (MapRecord& r : grid.records) {
      r.u = int16_t(next());
      r.v = int16_t(next());
      r.shade = wild ? int16_t(next()) : int16_t(next() % 4 == 0 ? 255 : next() % 256);
    }
    std::vector<uint32_t> plain(kWidth * kHeight, kUntouched), vector(kWidth * kHeight, kUntouched);
    detail::BlockMapperPlain(grid, texture.data(), plain.data());
    detail::BlockMapperSse2(grid, texture.data(), vector.data());
    ASSERT_EQ(plain, vector) << "round " << round;
  }
}
#endif

}  // namespace
}  // namespace effects
