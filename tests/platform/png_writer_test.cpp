#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/png_writer.h"

namespace {

// Reads an 8-bit RGB PNG back as rows of bytes.
std::vector<uint8_t> ReadRgb(const std::string& path, uint32_t* width, uint32_t* height) {
  std::vector<uint8_t> rgb;
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return rgb;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, file);
    png_read_info(png, info);
    *width = png_get_image_width(png, info);
    *height = png_get_image_height(png, info);
    if (png_get_color_type(png, info) == PNG_COLOR_TYPE_RGB && png_get_bit_depth(png, info) == 8) {
      rgb.resize(size_t(*width) * *height * 3);
      for (uint32_t y = 0; y < *height; ++y) png_read_row(png, rgb.data() + y * *width * 3, nullptr);
    }
  }
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  return rgb;
}

// Each surface depth comes out as the colours it shows: 16-bit channels
// widen by repeating their top bits, so 31 is 255 and 16 is 132.
TEST(PngWriter, WritesEveryDepthAsTheColoursItShows) {
  const std::string path = ::testing::TempDir() + "png_writer_" + std::to_string(getpid()) + ".png";
  struct Case {
    int bpp;
    std::vector<uint8_t> pixels;  // two pixels, then padding up to the pitch
    int pitch;
  } cases[] = {
      {32, {0x40, 0x80, 0xFF, 0x99, 0x00, 0x01, 0x02, 0x00, 0xEE, 0xEE}, 10},
      {24, {0x40, 0x80, 0xFF, 0x00, 0x01, 0x02, 0xEE}, 7},
      {16, {0x1F, 0x7E, 0x00, 0x42}, 4},  // 0x7E1F: 31, 16, 31; 0x4200: 16, 16, 0
  };
  const std::vector<uint8_t> expected[] = {
      {0xFF, 0x80, 0x40, 0x02, 0x01, 0x00},
      {0xFF, 0x80, 0x40, 0x02, 0x01, 0x00},
      {255, 132, 255, 132, 132, 0},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    // Two rows: the second is the first again, one pitch further on.
    std::vector<uint8_t> picture = c.pixels;
    picture.insert(picture.end(), c.pixels.begin(), c.pixels.end());
    ASSERT_TRUE(platform::WritePng(path, picture.data(), 2, 2, c.pitch, c.bpp)) << c.bpp;
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> rgb = ReadRgb(path, &width, &height);
    EXPECT_EQ(width, 2u);
    EXPECT_EQ(height, 2u);
    std::vector<uint8_t> both_rows = expected[i];
    both_rows.insert(both_rows.end(), expected[i].begin(), expected[i].end());
    EXPECT_EQ(rgb, both_rows) << c.bpp << " bits";
  }
  EXPECT_FALSE(platform::WritePng(path, cases[0].pixels.data(), 2, 1, 10, 8)) << "8 bits";
  EXPECT_FALSE(platform::WritePng("/nonexistent-folder/x.png", cases[0].pixels.data(), 2, 1, 10, 32));
  std::remove(path.c_str());
}

}  // namespace
