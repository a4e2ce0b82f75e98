// The 2D frame-buffer routines: saturating byte arithmetic, the cross-fade's
// products and shifts, clipping and source tiling, and the byte fill.
#include "display/frame_routines.h"

#include <gtest/gtest.h>

#include <vector>

namespace display {
namespace {

// A 32-bit picture that owns its pixels, filled with one value.
Picture MakePicture(int32_t width, int32_t height, uint32_t fill = 0) {
  // A test picture: 32 bits, width * height * 4 owned bytes, with pixels pointing into them.
  Picture picture;
  picture.width = width;
  picture.height = height;
  picture.bits_per_pixel = 32;
  picture.owned_pixels = std::make_unique<uint8_t[]>(size_t(width) * size_t(height) * 4);
  picture.pixels = picture.owned_pixels.get();
  std::fill_n(picture.Pixels32(), width * height, fill);
  return picture;
}

uint32_t& At(const Picture& picture, int x, int y) {
  // Row-major with a stride of width pixels, so these pictures carry no separate pitch.
  return picture.Pixels32()[y * picture.width + x];
}

// A picture whose pixels are 0x00YYXX00 + base, so every source pixel can be
// recognised where it lands.
Picture Numbered(int32_t width, int32_t height, uint32_t base = 0) {
  Picture picture = MakePicture(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) At(picture, x, y) = base + uint32_t(y << 16 | x << 8);
  return picture;
}

TEST(ColourShift, SaturatesEveryByteAndKeepsTheFourth) {
  struct Case {
    const char* what;
    bool add;
    int32_t red, green, blue;
    // The red, green and blue arguments act on bytes 2, 1 and 0. In the subtract case 0x20 - 0x10
    // = 0x10, 0x50 - 0x40 = 0x10 and 0x80 - 0x01 = 0x7F; in the first add case 0xF0 + 10 = 0xFA
    // while 0xF0 + 20 and 0xF0 + 30 clip at 0xFF.
    uint32_t pixel, expected;
  } cases[] = {
      {"add: red fits, green and blue saturate", true, 10, 20, 30, 0x00F0F0F0, 0x00FAFFFF},
      {"add: fourth byte untouched", true, 255, 255, 255, 0x80000000, 0x80FFFFFF},
      {"add zero", true, 0, 0, 0, 0x12345678, 0x12345678},
      {"subtract white blackens", false, 255, 255, 255, 0x7F123456, 0x7F000000},
      {"subtract: per byte floors at 0", false, 0x10, 0x40, 0x01, 0x00205080, 0x0010107F},
  };
  for (const Case& c : cases) {
    // An odd pixel count checks the last pixel too.
    Picture picture = MakePicture(3, 1, c.pixel);
    if (c.add) {
      AddColour(picture, c.red, c.green, c.blue);
    } else {
      SubtractColour(picture, c.red, c.green, c.blue);
    }
    for (int x = 0; x < 3; ++x) EXPECT_EQ(At(picture, x, 0), c.expected) << c.what << " " << x;
  }
}

TEST(AddPicture, SaturatesAllFourBytes) {
  Picture destination = MakePicture(4, 3, 0x80402001);
  const Picture white = MakePicture(2, 2, 0xFFFFFFFF);
  const Picture small = MakePicture(1, 1, 0x01C0F001);
  // White covers (1, 1) to (2, 2), and even the fourth byte clips: 0x80 + 0xFF becomes 0xFF.
  AddPicture(white, destination, 1, 1);
  AddPicture(small, destination, 0, 0);
  // Bytes 01 + 01 = 02, 20 + F0 clips to FF, 40 + C0 clips to FF, and 80 + 01 = 81.
  EXPECT_EQ(At(destination, 0, 0), 0x81FFFF02u);
  EXPECT_EQ(At(destination, 1, 1), 0xFFFFFFFFu);
  EXPECT_EQ(At(destination, 2, 2), 0xFFFFFFFFu);
  EXPECT_EQ(At(destination, 3, 1), 0x80402001u);
  EXPECT_EQ(At(destination, 1, 0), 0x80402001u);
}

TEST(CopyPicture, PlacesTheSourceAndClipsWhatFallsOutside) {
  struct Case {
    int32_t x, y;
  } cases[] = {{1, 1}, {0, 0}, {-1, -2}, {4, 3}, {5, 0}, {-3, 0}, {0, -4}, {3, 2}};
  for (const Case& c : cases) {
    Picture destination = MakePicture(5, 4, 0xDEADBEEF);
    const Picture source = Numbered(3, 3, 0x01000000);
    CopyPicture(source, destination, c.x, c.y);
    for (int y = 0; y < 4; ++y) {
      for (int x = 0; x < 5; ++x) {
        // Maps each destination pixel back to the source pixel that would land there; pixels
        // outside the 3 x 3 source keep 0xDEADBEEF.
        const int sx = x - c.x, sy = y - c.y;
        const bool inside = sx >= 0 && sx < 3 && sy >= 0 && sy < 3;
        EXPECT_EQ(At(destination, x, y), inside ? At(source, sx, sy) : 0xDEADBEEF)
            << "at " << c.x << "," << c.y << " pixel " << x << "," << y;
      }
    }
  }
}

TEST(CrossFade, ProductsAreShiftedBeforeTheyAreAdded) {
  struct Case {
    int32_t level;
    uint32_t source, background, expected;
  } cases[] = {
      {128, 0x00FF0000, 0x000000FF, 0x007F007E},  // (255*128)>>8, (255*127)>>8
      {255, 0xFFFFFFFF, 0x00000000, 0x00FEFEFE},  // one step in 256 darker, fourth 0
      {0, 0x00FFFFFF, 0xFFFFFFFF, 0x00FEFEFE},    // background times 255/256
      {0, 0x00FFFFFF, 0x00010203, 0x00000102},    // 3, 2, 1 lose one step each
      {1, 0x00FFFFFF, 0x00FFFFFF, 0x00FDFDFD},    // 0 + (255*254)>>8 = 253
  };
  for (const Case& c : cases) {
    const Picture source = MakePicture(2, 2, c.source);
    Picture destination = MakePicture(2, 2, c.background);
    // Here the destination is also the background, so each pixel is blended with its own earlier
    // value.
    CrossFade(source, destination, 0, 0, 2, 2, 0, 0, c.level, c.level, c.level, destination);
    EXPECT_EQ(At(destination, 1, 1), c.expected) << c.level << " " << std::hex << c.source;
  }
}

TEST(CrossFade, EachLaneUsesItsOwnLevel) {
  const Picture source = MakePicture(1, 1, 0x00FFFFFF);
  Picture destination = MakePicture(1, 1, 0);
  // Levels 255, 128 and 0 go to red, green and blue: 255 * 255 >> 8 = 0xFE, 255 * 128 >> 8 = 0x7F,
  // and 0 for blue.
  CrossFade(source, destination, 0, 0, 1, 1, 0, 0, 255, 128, 0, destination);
  EXPECT_EQ(At(destination, 0, 0), 0x00FE7F00u);
}

TEST(CrossFade, ReadsTheBackgroundAtTheDestinationsOffset) {
  const Picture source = MakePicture(1, 1, 0);
  const Picture background = Numbered(4, 4);
  Picture destination = MakePicture(4, 4, 0xAAAAAAAA);
  CrossFade(source, destination, 1, 2, 2, 1, 0, 0, 0, 0, 0, background);
  // At level 0 only the background counts: background (1, 2) is 0x00020100, which scales to 2 *
  // 255 >> 8 = 1 in red and 1 * 255 >> 8 = 0 in green.
  EXPECT_EQ(At(destination, 1, 2), ((At(background, 1, 2) >> 8 & 0xFF) * 255 >> 8) << 8 |
                                        ((At(background, 1, 2) >> 16 & 0xFF) * 255 >> 8) << 16);
  // Columns 0 and 3 lie outside the two-pixel-wide area.
  EXPECT_EQ(At(destination, 0, 2), 0xAAAAAAAAu);
  EXPECT_EQ(At(destination, 3, 2), 0xAAAAAAAAu);
}

// With level 255 on a black background the result is the source pixel
// darkened one step per byte, so where each pixel came from stays visible.
uint32_t Faded(uint32_t pixel) {
  uint32_t out = 0;
  // Lanes 0 to 2 only, so the result's fourth byte is 0.
  for (int lane = 0; lane < 3; ++lane) out |= ((pixel >> (8 * lane) & 0xFF) * 255 >> 8) << (8 * lane);
  return out;
}

TEST(CrossFade, TilesASmallerSourceAcrossTheAreaFromItsStartPosition) {
  const Picture source = Numbered(3, 2, 0x10);
  Picture destination = MakePicture(8, 6, 0);
  // The area is 6 x 4 at (1, 1) and starts reading the source at (2, 1), so destination (1, 1)
  // takes source (2, 1) and destination (2, 1) wraps to source (0, 1).
  CrossFade(source, destination, 1, 1, 6, 4, 2, 1, 255, 255, 255, destination);
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 8; ++x) {
      const bool inside = x >= 1 && x < 7 && y >= 1 && y < 5;
      const int sx = (2 + x - 1) % 3, sy = (1 + y - 1) % 2;
      EXPECT_EQ(At(destination, x, y), inside ? Faded(At(source, sx, sy)) : 0u) << x << "," << y;
    }
  }
}

TEST(CrossFade, ClipsToTheDestinationAndWrapsTheSkippedStart) {
  struct Case {
    int32_t x, y, width, height, source_x, source_y;
  } cases[] = {
      {-4, -3, 20, 20, 0, 0},   // skips wrap the source start past its size
      {-1, 0, 3, 2, -5, 7},     // negative and large source positions wrap
      {3, 2, 10, 10, 1, 1},     // cut at the right and bottom edges
      {5, 0, 2, 2, 0, 0},       // entirely to the right: nothing
      {-6, 0, 2, 2, 0, 0},      // ends left of the edge: nothing
      {0, 0, -3, 4, 0, 0},      // negative width: nothing
  };
  for (const Case& c : cases) {
    const Picture source = Numbered(3, 2, 0x10);
    Picture destination = MakePicture(5, 4, 0);
    CrossFade(source, destination, c.x, c.y, c.width, c.height, c.source_x, c.source_y, 255,
              255, 255, destination);
    for (int y = 0; y < 4; ++y) {
      for (int x = 0; x < 5; ++x) {
        const bool inside = x >= c.x && x < c.x + c.width && y >= c.y && y < c.y + c.height;
        // Adding n and taking % n again keeps the index in 0 to n - 1 even for negative values,
        // since C++ % keeps the dividend's sign; for example, -5 + 1 = -4 gives -1, then 2.
        const int sx = (((c.source_x + x - c.x) % 3) + 3) % 3;
        const int sy = (((c.source_y + y - c.y) % 2) + 2) % 2;
        EXPECT_EQ(At(destination, x, y), inside ? Faded(At(source, sx, sy)) : 0u)
            << "case " << c.x << "," << c.y << " pixel " << x << "," << y;
      }
    }
  }
}

TEST(Blit, ClipRectangleLimitsTheAreaAndNeverLeavesTheDestination) {
  const Picture source = MakePicture(2, 2, 0x00FFFFFF);
  Picture destination = MakePicture(4, 4, 0);
  BlitParams params;
  params.source = &source;
  params.destination = &destination;
  params.background = &destination;
  // With the area flag the 2 x 2 source is tiled over the 100 x 100 area, so every pixel inside
  // the clip is white before blending.
  params.mode = kBlitUseArea | kBlitCrossFade;
  params.width = 100;
  params.height = 100;
  // The expected 0x00FEFEFE matches a level-255 blend of white over black in every lane.
  params.colour = 0xFFFFFF;
  params.clip_x0 = 1;
  params.clip_y0 = 2;
  params.clip_x1 = 50;  // beyond the destination: its edge holds
  params.clip_y1 = 3;
  Blit(params);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ(At(destination, x, y), x >= 1 && y == 2 ? 0x00FEFEFEu : 0u) << x << "," << y;

  // Without the area flag the source's own size at source position 0, 0.
  Picture other = MakePicture(4, 4, 0);
  params.destination = &other;
  params.background = &other;
  params.mode = kBlitCrossFade;
  // With every clip bound at -1 the whole 2 x 2 placement at (1, 1) is drawn.
  params.clip_x0 = params.clip_y0 = params.clip_x1 = params.clip_y1 = -1;
  params.x = 1;
  params.y = 1;
  params.source_x = 1;
  Blit(params);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ(At(other, x, y), x >= 1 && x < 3 && y >= 1 && y < 3 ? 0x00FEFEFEu : 0u);
}

TEST(FrameRoutines, PicturesWithoutPixelsOrOfAnotherDepthAreLeftAlone) {
  Picture empty;
  Picture eight = MakePicture(2, 2, 0x01010101);
  eight.bits_per_pixel = 8;
  Picture destination = MakePicture(2, 2, 0x05050505);
  AddColour(empty, 1, 1, 1);
  AddColour(eight, 1, 1, 1);
  CopyPicture(empty, destination, 0, 0);
  AddPicture(eight, destination, 0, 0);
  // An 8-bit source is refused, as is, in the next call, a background of 1 x 1 against a 2 x 2
  // destination.
  CrossFade(eight, destination, 0, 0, 2, 2, 0, 0, 9, 9, 9, destination);
  CrossFade(destination, destination, 0, 0, 2, 2, 0, 0, 9, 9, 9, MakePicture(1, 1));
  EXPECT_EQ(At(eight, 0, 0), 0x01010101u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(destination.Pixels32()[i], 0x05050505u);
}

TEST(FillBytes, BothPathsAgreeOnClearingAndDifferOtherwise) {
  struct Case {
    int block;
    uint32_t value;
    size_t count;
    // In the block case, 19 bytes gives one 16-byte block and leaves the last 3 unwritten; 15
    // bytes gives no block, so nothing is written.
    std::vector<uint8_t> expected;  // of a 20-byte buffer filled with 0xEE
  } cases[] = {
      {1, 0, 16, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xEE, 0xEE, 0xEE, 0xEE}},
      {0, 0, 16, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xEE, 0xEE, 0xEE, 0xEE}},
      // The block path stores the whole word, in 16-byte blocks only.
      {1, 0x04030201, 19, {1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4, 0xEE, 0xEE, 0xEE, 0xEE}},
      // The byte path repeats the low byte, tail included.
      {0, 0x04030201, 19, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0xEE}},
      {1, 7, 15, std::vector<uint8_t>(20, 0xEE)},
  };
  // block_fill is shared state, so it is restored for later tests.
  const int saved = block_fill;
  for (const Case& c : cases) {
    std::vector<uint8_t> buffer(20, 0xEE);
    block_fill = c.block;
    FillBytes(buffer.data(), c.value, c.count);
    EXPECT_EQ(buffer, c.expected) << c.block << " " << c.count;
  }
  block_fill = saved;
}

}  // namespace
}  // namespace display

namespace display {
namespace {

// The SSE2 kernels against the plain loops, on random pictures whose odd
// widths leave tails of every length.
TEST(VectorKernels, MatchThePlainLoopsByteForByte) {
  uint32_t state = 12345;
  auto random = [&state] {
    // A linear congruential step, with the high half folded into the low half; the fixed seed
    // makes every run use the same pictures.
    state = state * 1664525u + 1013904223u;
    return state ^ (state >> 16);
  };
  auto random_picture = [&](int32_t width, int32_t height) {
    Picture picture = MakePicture(width, height);
    for (int i = 0; i < width * height; ++i) picture.Pixels32()[i] = random();
    return picture;
  };
  auto same = [](const Picture& a, const Picture& b) {
    return std::equal(a.pixels, a.pixels + size_t(a.width) * a.height * 4, b.pixels);
  };
  for (int round = 0; round < 40; ++round) {
    // Destination widths 1 to 37 and source widths 1 to 13 leave vector tails of every length.
    const int32_t width = 1 + int32_t(random() % 37), height = 1 + int32_t(random() % 9);
    const Picture source = random_picture(1 + int32_t(random() % 13), 1 + int32_t(random() % 5));
    const Picture start = random_picture(width, height);
    const int32_t red = int32_t(random() & 255), green = int32_t(random() & 255),
                  blue = int32_t(random() & 255);
    // Paste positions from -4 to 4 and -2 to 2 make the source hang off each edge.
    const int32_t x = int32_t(random() % 9) - 4, y = int32_t(random() % 5) - 2;
    Picture results[2] = {MakePicture(width, height), MakePicture(width, height)};
    for (int vector = 0; vector < 2; ++vector) {
      // Round 0 uses the plain loops and round 1 the SSE2 kernels, each running the same five
      // calls from the same start picture.
      vector_kernels = vector == 1;
      Picture& out = results[vector];
      std::copy(start.pixels, start.pixels + width * height * 4, out.pixels);
      AddColour(out, red, green, blue);
      AddPicture(source, out, x, y);
      SubtractColour(out, blue, red, green);
      // width + 3 runs past the right edge, and start (5, 3) often exceeds the source size, so
      // clipping and wrap are exercised.
      CrossFade(source, out, x, y, width + 3, height, 5, 3, red, green, blue, out);
      AddPicture(start, out, 0, 0);
    }
    // Leaves the SSE2 path on for the tests that follow.
    vector_kernels = true;
    EXPECT_TRUE(same(results[0], results[1])) << "round " << round;
  }
}

}  // namespace
}  // namespace display
