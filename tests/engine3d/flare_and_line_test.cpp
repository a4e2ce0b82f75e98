// The flare blitter (scaling, tint, clipping) and the anti-aliased line
// drawer (weights, clipping, saturation).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine3d/aa_line.h"
#include "engine3d/flare_blit.h"

namespace engine3d {
namespace {

constexpr int32_t kWidth = 400;
constexpr int32_t kHeight = 300;

// Touched counts the pixels that differ from the background, which is how the tests see how much
// was drawn.
struct Frame {
  std::vector<uint32_t> pixels = std::vector<uint32_t>(kWidth * kHeight, 0);
  uint32_t& At(int x, int y) { return pixels[y * kWidth + x]; }
  int Touched(uint32_t background = 0) const {
    int n = 0;
    for (uint32_t p : pixels) n += p != background;
    return n;
  }
};

// A 4 x 2 source whose blue byte names the column (0x10 to 0x40) and whose
// green byte names the row (0x01, 0x02).
const uint32_t kSource[8] = {0x0110, 0x0120, 0x0130, 0x0140, 0x0210, 0x0220, 0x0230, 0x0240};

// (byte x 0xFF) >> 8 for each byte, the tint being 0x00FFFFFF.
uint32_t Tinted(uint32_t texel) {
  // Only the green and blue bytes are set in kSource, so only these two are scaled. For example,
  // 0x40 becomes 64 x 255 >> 8 = 63.
  return ((((texel >> 8) & 0xFF) * 0xFF) >> 8) << 8 | ((texel & 0xFF) * 0xFF) >> 8;
}

TEST(Flare, ScalesAndClipsAtTheLeftEdgeWithTheRightSourceColumns) {
  // Eight columns from four: each source column twice. Centred at x 2 the
  // flare starts at -2, so the first drawn column is the third, source 1.
  Frame frame;
  // The arguments are centre (2, 11), size 8 x 4, and a 4 x 2 source. So the flare covers x -2 to
  // 5 and y 9 to 12, which leaves 6 columns and 4 rows on screen.
  DrawFlare(2, 11, 8, 4, 4, 2, kSource, frame.pixels.data(), 0x00FFFFFF, kWidth, kHeight);
  const int source_column[6] = {1, 1, 2, 2, 3, 3};
  // Rows 9 and 10 take source row 0, and rows 11 and 12 take source row 1 (offset 4).
  for (int x = 0; x < 6; ++x) {
    EXPECT_EQ(frame.At(x, 9), Tinted(kSource[source_column[x]])) << x;
    EXPECT_EQ(frame.At(x, 11), Tinted(kSource[4 + source_column[x]])) << x;
  }
  EXPECT_EQ(frame.Touched(), 6 * 4);
  EXPECT_EQ(frame.At(0, 8), 0u);
  EXPECT_EQ(frame.At(0, 13), 0u);
}

TEST(Flare, ClippingAndEmptySizes) {
  struct Case {
    const char* what;
    int cx, cy, w, h;
    int touched;
  };
  // Half above the top: y -3 to 2 leaves 3 rows. At the right edge: x 393 to 402 keeps 393 to 398.
  // At the bottom: y 296 to 301 keeps 4 rows. The frame-sized case skips column 399 too, giving
  // 399 x 300.
  const Case cases[] = {
      {"size 0", 100, 100, 0, 0, 0},
      {"width 0", 100, 100, 0, 10, 0},
      {"height 0", 100, 100, 10, 0, 0},
      {"inside", 100, 100, 10, 6, 60},
      {"beyond the left", -6, 100, 10, 6, 0},
      {"beyond the top", 100, -4, 10, 6, 0},
      {"beyond the right", 410, 100, 10, 6, 0},
      {"half above the top", 100, 0, 10, 6, 30},
      {"at the right edge (last column never drawn)", 398, 100, 10, 6, 6 * 6},
      {"at the bottom edge", 100, 299, 10, 6, 10 * 4},
      {"larger than the frame", 200, 150, 4000, 4000, 399 * 300},
  };
  for (const Case& c : cases) {
    Frame frame;
    DrawFlare(c.cx, c.cy, c.w, c.h, 4, 2, kSource, frame.pixels.data(), 0x00FFFFFF, kWidth,
              kHeight);
    EXPECT_EQ(frame.Touched(), c.touched) << c.what;
  }
}

TEST(Flare, AddsWithSaturationAndTint) {
  Frame frame;
  frame.At(100, 100) = 0x00FFFFFF;
  frame.At(101, 100) = 0x00000000;
  const uint32_t white[1] = {0x00FFFFFF};
  // The tint scales white to 255 x 0x80 >> 8 = 0x7F, 0x3F and 0x1F. Added to black, this gives
  // 0x7F3F1F. Added to white, it stays saturated at 0xFFFFFF.
  DrawFlare(101, 101, 2, 2, 1, 1, white, frame.pixels.data(), 0x00804020, kWidth, kHeight);
  EXPECT_EQ(frame.At(100, 100), 0x00FFFFFFu);
  EXPECT_EQ(frame.At(101, 100), 0x007F3F1Fu);
}

// The four-pixel kernel against the plain loop: random frames, sources,
// tints (top byte included), sizes and positions, clipped on every side.
TEST(Flare, VectorAndPlainRowsGiveTheSameBits) {
  uint32_t state = 12345;
  // A fixed-seed linear congruential generator makes every run draw the same flares.
  auto next = [&state] { return state = state * 1664525u + 1013904223u; };
  std::vector<uint32_t> source(37 * 23);
  for (uint32_t& t : source) t = next();
  Frame start;
  for (uint32_t& p : start.pixels) p = next();
  Frame plain = start, vector = start;
  for (int i = 0; i < 300; ++i) {
    // Centres run from -60 to 459 and sizes up to 150 x 120. This makes the flares cross every
    // edge of the 400 x 300 frame.
    const int32_t cx = int32_t(next() % 520) - 60, cy = int32_t(next() % 420) - 60;
    const int32_t w = int32_t(next() % 150) + 1, h = int32_t(next() % 120) + 1;
    const uint32_t tint = next();
    for (bool use_vector : {false, true}) {
      flare_vector_kernel = use_vector;
      Frame& frame = use_vector ? vector : plain;
      DrawFlare(cx, cy, w, h, 37, 23, source.data(), frame.pixels.data(), tint, kWidth, kHeight);
    }
  }
  // The switch is left true once both kernels have drawn.
  flare_vector_kernel = true;
  EXPECT_TRUE(plain.pixels == vector.pixels);
  // This check proves that the flares drew something, so the equality above is not met trivially.
  EXPECT_TRUE(plain.pixels != start.pixels);
}

LineRecord Line(double x0, double y0, double x1, double y1, uint32_t colour) {
  LineRecord line;
  line.x0 = x0;
  line.y0 = y0;
  line.x1 = x1;
  line.y1 = y1;
  line.colour = colour;
  line.red = colour >> 16 & 0xFF;
  line.green = colour >> 8 & 0xFF;
  line.blue = colour & 0xFF;
  return line;
}

struct LinePicture {
  Frame frame;
  resources::Picture picture;
  LinePicture() {
    // The picture points into the Frame's vector, so DrawLine writes straight into the pixels that
    // the tests read.
    picture.pixels = reinterpret_cast<uint8_t*>(frame.pixels.data());
    picture.width = kWidth;
    picture.height = kHeight;
    picture.bits_per_pixel = 32;
  }
};

TEST(Line, SharesTheColourBetweenTheTwoPixelsAcrossIt) {
  // y = 50.25 along x: 3/4 of the colour in row 50, 1/4 in row 51.
  LinePicture p;
  DrawLine(Line(10.5, 50.25, 99.5, 50.25, 0x00FF80FF), p.picture);
  // Red 255 splits into 191 (3/4) and 63 (1/4), and green 0x80 gives 96 in row 50.
  for (int x = 11; x < 100; ++x) {
    const uint32_t near = p.frame.At(x, 50), far = p.frame.At(x, 51);
    EXPECT_NEAR(static_cast<int>(near >> 16), 191, 1) << x;
    EXPECT_NEAR(static_cast<int>(far >> 16), 63, 1) << x;
    EXPECT_NEAR(static_cast<int>(near >> 8 & 0xFF), 96, 1) << x;
    EXPECT_EQ(p.frame.At(x, 49), 0u);
    EXPECT_EQ(p.frame.At(x, 52), 0u);
  }
  // The end points lie half-way: their positions get half the weight.
  EXPECT_NEAR(static_cast<int>(p.frame.At(10, 50) >> 16), 95, 1);
  EXPECT_NEAR(static_cast<int>(p.frame.At(100, 50) >> 16), 95, 1);
  EXPECT_EQ(p.frame.At(9, 50), 0u);
  EXPECT_EQ(p.frame.At(101, 50), 0u);
}

TEST(Line, EitherDirectionAndSteepLinesDrawTheSamePixels) {
  LinePicture forward, backward;
  DrawLine(Line(30.5, 20.2, 60.7, 250.9, 0x0000FF00), forward.picture);
  DrawLine(Line(60.7, 250.9, 30.5, 20.2, 0x0000FF00), backward.picture);
  EXPECT_EQ(forward.frame.pixels, backward.frame.pixels);
  // A steep line touches every row between its ends.
  for (int y = 21; y <= 250; ++y) {
    int lit = 0;
    for (int x = 25; x < 70; ++x) lit += forward.frame.At(x, y) != 0;
    EXPECT_GE(lit, 1) << y;
    EXPECT_LE(lit, 2) << y;
  }
}

TEST(Line, ClipsToTheRectangleTwoPixelsInside) {
  struct Case {
    const char* what;
    double x0, y0, x1, y1;
    bool drawn;
  };
  const Case cases[] = {
      {"both left of 2", -50, 10, 1.5, 200, false},
      {"both below 2 in y", 10, 0, 300, 1, false},
      {"both beyond width - 2", 399, 10, 500, 100, false},
      {"across the whole frame", -100, 50, 500, 60, true},
      {"from a corner outside", -50, -50, 200, 150, true},
      {"passing outside a corner", -10, 5, 5, -10, false},
      {"not a number", NAN, 5, 100, 100, false},
  };
  for (const Case& c : cases) {
    LinePicture p;
    DrawLine(Line(c.x0, c.y0, c.x1, c.y1, 0x00FFFFFF), p.picture);
    int outside = 0;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        // A pixel counts as inside from x 2 to 398 and y 2 to 299. Any lit pixel beyond that
        // counts against the clipping.
        const bool inside = x >= 2 && x <= kWidth - 2 && y >= 2 && y <= kHeight - 1;
        if (!inside && p.frame.At(x, y) != 0) ++outside;
      }
    }
    EXPECT_EQ(outside, 0) << c.what;
    EXPECT_EQ(p.frame.Touched() > 0, c.drawn) << c.what;
  }
}

TEST(Line, SaturatesRedGreenBlueAndKeepsTheTopByte) {
  LinePicture p;
  std::fill(p.frame.pixels.begin(), p.frame.pixels.end(), 0xAB00F0FF);
  // The line lies exactly on row 50, so that row takes nearly the full colour. Green and blue are
  // already full and must saturate rather than wrap. Red rises from 0 to at least 254.
  DrawLine(Line(10, 50, 100, 50, 0x00FFFFFF), p.picture);
  const uint32_t pixel = p.frame.At(50, 50);
  EXPECT_EQ(pixel >> 24, 0xABu);
  EXPECT_EQ(pixel & 0xFFFF, 0xFFFFu);
  EXPECT_GE(pixel >> 16 & 0xFF, 254u);
}

}  // namespace
}  // namespace engine3d
