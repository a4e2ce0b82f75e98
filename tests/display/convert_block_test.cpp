/*
 * Tests display::ConvertBlock, which copies a rectangle of 32-bit or 24-bit source pixels into a
 * destination picture at an offset, converting to the destination's depth. Each test fills a
 * ConversionRecord with both pictures' sizes, depths, pitches and offset, plus the rectangle,
 * calls ConvertBlock once, and compares the destination bytes with values worked out by hand or by
 * a pixel-by-pixel loop. Destinations are prefilled with 0xEE or zero, so any byte written outside
 * the rectangle, or past the destination's end, shows up as a mismatch.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "display/convert_block.h"

namespace {

// A 4 x 2 source of 32-bit pixels (bytes blue, green, red, fourth) converted
// into an 8 x 4 destination at (offset 2, 1).
struct Fixture {
  // Stored little-endian, so 0x00FF8040 holds the bytes 40 80 FF 00 (blue 0x40, green 0x80, red
  // 0xFF). The second pixel's fourth byte 0xAA shows whether a conversion keeps or drops that
  // byte.
  std::vector<uint32_t> source = {0x00FF8040, 0xAA123456, 0x00000000, 0x00FFFFFF,
                                  0x00070707, 0x00F8F8F8, 0x000000FF, 0x00FF0000};
  std::vector<uint8_t> destination;
  display::ConversionRecord record;

  Fixture(int bpp, int fill = 0xEE) {
    // Rows are packed with no padding: 32 bits gives 8 * 4 * 4 = 128 bytes and a pitch of 32, 24
    // bits gives 96 and 24, and 16 bits gives 64 and 16.
    destination.assign(8 * 4 * (bpp / 8), uint8_t(fill));
    record.destination_width = 8;
    record.destination_height = 4;
    record.destination_bits_per_pixel = bpp;
    record.destination_pitch = 8 * (bpp / 8);
    record.source_width = 4;
    record.source_height = 2;
    record.source_bits_per_pixel = 32;
    record.source_pitch = 16;
    // The rectangle's top-left lands at destination (2, 1), so it covers columns 2 to 5 and rows 1
    // and 2.
    record.offset_x = 2;
    record.offset_y = 1;
    record.source_pixels = reinterpret_cast<const uint8_t*>(source.data());
    record.destination_pixels = destination.data();
    record.rect_width = 4;
    record.rect_height = 2;
  }
  const uint8_t* At(int x, int y) const {
    // Byte address of pixel (x, y); for example, at 24 bits (2, 1) is 1 * 24 + 2 * 3 = byte 30.
    return destination.data() + y * record.destination_pitch +
           x * (record.destination_bits_per_pixel / 8);
  }
};

TEST(ConvertBlock, ThirtyTwoBitsCopiesEveryByteIncludingTheFourth) {
  Fixture f(32);
  display::ConvertBlock(f.record);
  for (int y = 0; y < 2; ++y) {
    // Source row y, all 16 bytes including the 0xAA of source[1], must appear from column 2 of
    // destination row y + 1.
    EXPECT_EQ(0, std::memcmp(f.At(2, y + 1), &f.source[y * 4], 16)) << "row " << y;
  }
  // Each probe sits one pixel beyond one edge of the rectangle.
  EXPECT_EQ(*f.At(1, 1), 0xEE) << "left of the rectangle untouched";
  EXPECT_EQ(*f.At(6, 1), 0xEE) << "right of the rectangle untouched";
  EXPECT_EQ(*f.At(2, 0), 0xEE) << "above the rectangle untouched";
  EXPECT_EQ(*f.At(2, 3), 0xEE) << "below the rectangle untouched";
}

TEST(ConvertBlock, TwentyFourBitsDropsTheFourthByte) {
  Fixture f(24);
  display::ConvertBlock(f.record);
  // Each pixel keeps its low three bytes in memory order: 0x00FF8040 gives 40 80 FF, and
  // 0xAA123456 gives 56 34 12 with 0xAA gone.
  const uint8_t expected_row0[12] = {0x40, 0x80, 0xFF, 0x56, 0x34, 0x12,
                                     0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(0, std::memcmp(f.At(2, 1), expected_row0, 12));
  // Column 6 begins just after the 4 * 3 = 12 converted bytes.
  EXPECT_EQ(*f.At(6, 1), 0xEE);
}

TEST(ConvertBlock, SixteenBitsAreFiveFiveFiveWithBitFifteenClear) {
  Fixture f(16);
  display::ConvertBlock(f.record);
  // Reads the little-endian 16-bit word at (x, y).
  auto word = [&](int x, int y) { return uint16_t(f.At(x, y)[0] | f.At(x, y)[1] << 8); };
  // Each channel keeps its top five bits: red at bits 10 to 14, green at 5 to 9 and blue at 0 to
  // 4. For 0xFF8040 that is 255 >> 3 = 31, 128 >> 3 = 16 and 64 >> 3 = 8.
  struct Case {
    int x, y;
    uint16_t expected;
  } cases[] = {
      {2, 1, uint16_t(31 << 10 | 16 << 5 | 8)},  // 0xFF8040
      {3, 1, uint16_t(2 << 10 | 6 << 5 | 10)},   // 0x123456, fourth byte ignored
      {4, 1, 0x0000},
      {5, 1, 0x7FFF},                            // white: bit 15 stays clear
      {2, 2, 0x0000},                            // 7 >> 3 = 0 in every channel
      {3, 2, 0x7FFF},                            // 0xF8 >> 3 = 31
      {4, 2, 31},                                // blue
      {5, 2, uint16_t(31 << 10)},                // red
  };
  for (const Case& c : cases) EXPECT_EQ(word(c.x, c.y), c.expected) << c.x << "," << c.y;
}

// Rows are converted several pixels at a time with a tail for the rest:
// every width and start must give the same bytes as one pixel at a time.
TEST(ConvertBlock, EveryWidthAndStartMatchesPixelByPixel) {
  std::vector<uint32_t> source(16);
  // Sixteen distinct colours, each with 0x5A in the fourth byte, which neither conversion may
  // carry over.
  for (size_t i = 0; i < source.size(); ++i) source[i] = 0x5A000000u | uint32_t(i * 0x0B1D27);
  for (int bpp : {24, 16}) {
    for (int x = 0; x < 4; ++x) {
      // Covers every start from 0 to 3 with every width that stays in the 16-pixel row, so both
      // full groups and leftover tails of each length are exercised.
      for (int width = 1; width + x <= 16; ++width) {
        std::vector<uint8_t> destination(16 * 3 + 8, 0xEE);
        display::ConversionRecord r;
        r.destination_width = 16;
        r.destination_height = 1;
        r.destination_bits_per_pixel = bpp;
        r.destination_pitch = 16 * bpp / 8;
        r.source_width = 16;
        r.source_height = 1;
        r.source_bits_per_pixel = 32;
        r.source_pitch = 64;
        r.source_pixels = reinterpret_cast<const uint8_t*>(source.data());
        r.destination_pixels = destination.data();
        // No offset is set, so source pixel i is expected at destination pixel i.
        r.rect_x = x;
        r.rect_width = width;
        r.rect_height = 1;
        display::ConvertBlock(r);
        std::vector<uint8_t> expected(16 * 3 + 8, 0xEE);
        for (int i = x; i < x + width; ++i) {
          const uint32_t p = source[i];
          if (bpp == 24) {
            expected[i * 3] = uint8_t(p);
            expected[i * 3 + 1] = uint8_t(p >> 8);
            expected[i * 3 + 2] = uint8_t(p >> 16);
          } else {
            // The same 5-5-5 packing as above, with bit 15 left clear.
            const uint16_t word = uint16_t(((p >> 19) & 31) << 10 | ((p >> 11) & 31) << 5 |
                                           ((p >> 3) & 31));
            expected[i * 2] = uint8_t(word);
            expected[i * 2 + 1] = uint8_t(word >> 8);
          }
        }
        // Whole buffers are compared, so the 0xEE bytes before x, after x + width and past the row
        // must all survive.
        EXPECT_EQ(destination, expected) << bpp << " bits, x " << x << ", width " << width;
      }
    }
  }
}

TEST(ConvertBlock, TwentyFourToTwentyFourCopiesAndOtherPairsDrawNothing) {
  const uint8_t source[6] = {1, 2, 3, 4, 5, 6};
  uint8_t destination[12];
  display::ConversionRecord r;
  r.destination_width = 4;
  r.destination_height = 1;
  // Four 24-bit pixels; offset_x 1 puts the two copied pixels at bytes 3 to 8.
  r.destination_pitch = 12;
  r.source_width = 2;
  r.source_height = 1;
  r.source_bits_per_pixel = 24;
  r.source_pitch = 6;
  r.offset_x = 1;
  r.source_pixels = source;
  r.destination_pixels = destination;
  r.rect_width = 2;
  r.rect_height = 1;

  r.destination_bits_per_pixel = 24;
  std::memset(destination, 0, sizeof destination);
  display::ConvertBlock(r);
  const uint8_t copied[12] = {0, 0, 0, 1, 2, 3, 4, 5, 6, 0, 0, 0};
  EXPECT_EQ(0, std::memcmp(destination, copied, 12));

  // With a 24-bit source, 32-bit and 16-bit destinations must stay all zero.
  for (int bpp : {32, 16}) {
    r.destination_bits_per_pixel = bpp;
    std::memset(destination, 0, sizeof destination);
    display::ConvertBlock(r);
    EXPECT_EQ(0, std::memcmp(destination, std::vector<uint8_t>(12).data(), 12)) << "24 -> " << bpp;
  }
}

// The full-screen present centres a 400 x 300 frame in 640 x 480 at (120, 90).
TEST(ConvertBlock, CentresTheFrameInALargerMode) {
  std::vector<uint32_t> frame(400 * 300);
  for (int y = 0; y < 300; ++y) {
    // y << 12 | x is unique for every pixel because x < 400 fits in 12 bits, and the fourth byte 1
    // keeps every pixel nonzero.
    for (int x = 0; x < 400; ++x) frame[y * 400 + x] = uint32_t(y << 12 | x) | 0x01000000;
  }
  std::vector<uint32_t> screen(640 * 480, 0);
  display::ConversionRecord r;
  r.destination_width = 640;
  r.destination_height = 480;
  r.destination_bits_per_pixel = 32;
  r.destination_pitch = 640 * 4;
  r.source_width = 400;
  r.source_height = 300;
  r.source_bits_per_pixel = 32;
  r.source_pitch = 1600;
  // 320 - 200 = 120 and 240 - 150 = 90.
  r.offset_x = 640 / 2 - 400 / 2;
  r.offset_y = 480 / 2 - 300 / 2;
  r.source_pixels = reinterpret_cast<const uint8_t*>(frame.data());
  r.destination_pixels = reinterpret_cast<uint8_t*>(screen.data());
  r.rect_width = 400;
  r.rect_height = 300;
  display::ConvertBlock(r);
  EXPECT_EQ(screen[90 * 640 + 120], frame[0]);
  // The last frame pixel (399, 299) lands at (120 + 399, 90 + 299) = (519, 389).
  EXPECT_EQ(screen[389 * 640 + 519], frame[299 * 400 + 399]);
  // One pixel past each of the four edges stays zero.
  EXPECT_EQ(screen[90 * 640 + 119], 0u);
  EXPECT_EQ(screen[89 * 640 + 120], 0u);
  EXPECT_EQ(screen[390 * 640 + 519], 0u);
  EXPECT_EQ(screen[389 * 640 + 520], 0u);
}

// A rectangle larger than the source (the mode-sized rectangle left over
// from opening) or hanging off the destination is clipped, never overrun.
TEST(ConvertBlock, ClipsARectangleLargerThanEitherPicture) {
  std::vector<uint32_t> source(4 * 2, 0x00ABCDEF);
  std::vector<uint32_t> destination(6 * 3 + 1, 0);  // one guard word
  display::ConversionRecord r;
  r.destination_width = 6;
  r.destination_height = 3;
  r.destination_bits_per_pixel = 32;
  r.destination_pitch = 24;
  r.source_width = 4;
  r.source_height = 2;
  r.source_bits_per_pixel = 32;
  r.source_pitch = 16;
  // Offset (4, 2) leaves room for only 2 columns and 1 row in the 6 x 3 destination.
  r.offset_x = 4;
  r.offset_y = 2;
  r.source_pixels = reinterpret_cast<const uint8_t*>(source.data());
  r.destination_pixels = reinterpret_cast<uint8_t*>(destination.data());
  // A 640 x 480 rectangle must shrink to 2 x 1, the smaller of the source and the destination
  // space left after the offset.
  r.rect_width = 640;
  r.rect_height = 480;
  display::ConvertBlock(r);
  EXPECT_EQ(destination[2 * 6 + 4], 0x00ABCDEFu);
  EXPECT_EQ(destination[2 * 6 + 5], 0x00ABCDEFu);
  EXPECT_EQ(destination[6 * 3], 0u) << "guard word past the destination";
  // Row 1 lies above the offset, so it stays untouched.
  EXPECT_EQ(destination[1 * 6 + 5], 0u);
}

}  // namespace
