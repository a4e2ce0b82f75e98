// Picture files (TGA, BMP), conversion to 32 bits and resizing.
#include "resources/picture.h"

#include <gtest/gtest.h>

#include "resources/file_reader.h"
#include "resources/pack_writer.h"
#include "test_files.h"

namespace resources {
namespace {

using resources_test::Bmp;
using resources_test::Bytes;
using resources_test::Tga;
using resources_test::TgaHeader;

uint32_t PixelAt(const Picture& picture, int x, int y) {
  // Pixels32 reads the pixel bytes as 32-bit values, one row of width pixels after another,
  // starting from row 0.
  return picture.Pixels32()[y * picture.width + x];
}

std::vector<uint32_t> Pixels(const Picture& picture) {
  // Copies all width × height 32-bit pixels in memory order.
  return std::vector<uint32_t>(picture.Pixels32(),
                               picture.Pixels32() + picture.width * picture.height);
}

Picture Decoded(const Bytes& file) {
  Picture picture;
  std::string error;
  // A refusal records a test failure that includes the error text. The picture is still returned
  // so the caller's checks can run.
  EXPECT_TRUE(DecodePicture(picture, file, &error)) << error;
  return picture;
}

// File rows (A, B) then (C, D): the first file row is the bottom row, and the
// descriptor's top-down bit changes nothing.
TEST(Tga, FirstFileRowIsTheBottomRowWhateverTheDescriptorSays) {
  // The first file row holds A = 1,2,3 and B = 4,5,6 as blue, green and red, and it becomes memory
  // row 1. Memory row 0 is therefore C, D. Each pixel packs red into bits 16 to 23, green into 8
  // to 15 and blue into 0 to 7, so C = 7,8,9 becomes 0x090807. The 24-bit input is stored at 32
  // bits.
  for (uint8_t descriptor : {0x00, 0x20}) {
    const Bytes rows = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};  // A B C D as B, G, R
    const Picture picture = Decoded(Tga({.width = 2, .height = 2, .depth = 24,
                                         .descriptor = descriptor}, rows));
    EXPECT_EQ(picture.bits_per_pixel, 32);
    EXPECT_EQ(Pixels(picture),
              (std::vector<uint32_t>{0x090807, 0x0C0B0A, 0x030201, 0x060504}));
  }
}

TEST(Tga, ThirtyTwoBitPixelsKeepTheFilesFourthByte) {
  const Picture picture = Decoded(Tga({.width = 1, .height = 2, .depth = 32},
                                      {1, 2, 3, 0x80, 4, 5, 6, 0xFF}));
  EXPECT_EQ(picture.bits_per_pixel, 32);
  // The fourth file byte goes to the top 8 bits: 1,2,3,0x80 becomes 0x80030201. The bottom-up row
  // order puts it second.
  EXPECT_EQ(Pixels(picture), (std::vector<uint32_t>{0xFF060504, 0x80030201}));
}

TEST(Tga, IdentificationFieldIsSkipped) {
  const Picture picture = Decoded(Tga({.id_length = 7, .width = 1, .height = 1, .depth = 24},
                                      {0x10, 0x20, 0x30}));
  // The 7 identification bytes are passed over, so the three bytes after them are read as the
  // pixel.
  EXPECT_EQ(PixelAt(picture, 0, 0), 0x302010u);
}

TEST(Tga, ColourMapFillsEntriesFromItsFirstIndex) {
  // Two 3-byte entries (blue, green, red) at index 16, then the pixels.
  const Picture picture = Decoded(Tga({.image_type = 1, .map_first = 16, .map_length = 2,
                                       .map_entry_bits = 24, .width = 2, .height = 1,
                                       .depth = 8},
                                      {1, 2, 3, 4, 5, 6, 16, 17}));
  EXPECT_EQ(picture.bits_per_pixel, 8);
  ASSERT_NE(picture.palette, nullptr);
  // Palette entries are 3 bytes, so index 16 starts at byte 48. The file's blue, green, red order
  // 1,2,3 is stored as 3,2,1.
  EXPECT_EQ(Bytes(picture.palette + 48, picture.palette + 54), (Bytes{3, 2, 1, 6, 5, 4}));
  // Entries below map_first stay zero, and the pixels keep their 8-bit indices.
  EXPECT_EQ(Bytes(picture.palette, picture.palette + 48), Bytes(48, 0));
  EXPECT_EQ(Bytes(picture.pixels, picture.pixels + 2), (Bytes{16, 17}));
}

TEST(Tga, ColourMapEntriesBeyondThePaletteAreReadAndDropped) {
  // 4-byte entries at 254..257: the last two have no palette entry.
  Bytes body;
  for (uint8_t i = 0; i < 4; ++i) body.insert(body.end(), {i, i, i, 0xEE});
  body.push_back(255);  // the single pixel
  const Picture picture = Decoded(Tga({.image_type = 1, .map_first = 254, .map_length = 4,
                                       .map_entry_bits = 32, .depth = 8},
                                      body));
  // The palette holds 256 entries of 3 bytes, 768 bytes in all, so index 254 starts at 762 and
  // index 255 at 765. The 0xEE fourth bytes are dropped, and entries 256 and 257 are read but not
  // stored. The pixel still comes out as 255, which shows all four entries were passed over.
  EXPECT_EQ(Bytes(picture.palette + 762, picture.palette + 768), (Bytes{0, 0, 0, 1, 1, 1}));
  EXPECT_EQ(picture.pixels[0], 255);
}

TEST(Tga, SixteenBitFileIsAcceptedWithUnreadPixels) {
  const Picture picture = Decoded(Tga({.width = 2, .height = 1, .depth = 16}, {1, 2, 3, 4}));
  EXPECT_EQ(picture.bits_per_pixel, 16);
  // The depth is kept as 16, but the pixel bytes are zero rather than the file's.
  EXPECT_EQ(Bytes(picture.pixels, picture.pixels + 2), (Bytes{0, 0}));
}

TEST(Bmp, ReadsAllThreeDepthsWithRowsInFileOrder) {
  // 8 bits: a palette of 256 (blue, green, red, unused) entries, then indices.
  Bytes body(1024, 0);
  // Palette entry 1 is stored as blue, green, red, unused. It appears at palette byte 3 as red,
  // green, blue.
  body[4 * 1 + 0] = 0x33, body[4 * 1 + 1] = 0x22, body[4 * 1 + 2] = 0x11;
  body.insert(body.end(), {1, 0});
  Picture eight = Decoded(Bmp(1, 2, 8, body));
  EXPECT_EQ(eight.bits_per_pixel, 8);
  EXPECT_EQ(Bytes(eight.palette + 3, eight.palette + 6), (Bytes{0x11, 0x22, 0x33}));
  EXPECT_EQ(Bytes(eight.pixels, eight.pixels + 2), (Bytes{1, 0}));

  Picture twenty_four = Decoded(Bmp(1, 2, 24, {1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(twenty_four.bits_per_pixel, 32);
  // Unlike the TGA reader, BMP rows stay in file order. 24-bit pixels widen to 32 bits with the
  // same byte packing, and 32-bit pixels keep all four bytes.
  EXPECT_EQ(Pixels(twenty_four), (std::vector<uint32_t>{0x030201, 0x060504}));

  Picture thirty_two = Decoded(Bmp(2, 1, 32, {1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(Pixels(thirty_two), (std::vector<uint32_t>{0x04030201, 0x08070605}));
}

TEST(Bmp, InfoHeaderOfAnotherSizeIsLeftToTheTgaReader) {
  std::string error;
  Picture picture;
  // A BMP whose info header is 108 bytes is refused, and the error names that size.
  EXPECT_FALSE(DecodePicture(picture, Bmp(1, 1, 24, {1, 2, 3}, 108), &error));
  EXPECT_NE(error.find("info header size 108"), std::string::npos) << error;
}

// Files either reader must refuse without touching the record.
struct BadFile {
  const char* what;
  Bytes file;
  const char* error;
};

class RefusedPicture : public ::testing::TestWithParam<BadFile> {};

TEST_P(RefusedPicture, LeavesTheRecordAsItWas) {
  Picture picture;
  // The width is preset to 7 so that any write to the record would show. A null pixels pointer and
  // a depth of 0 show that nothing else was set either.
  picture.width = 7;
  std::string error;
  EXPECT_FALSE(DecodePicture(picture, GetParam().file, &error));
  EXPECT_NE(error.find(GetParam().error), std::string::npos) << error;
  EXPECT_EQ(picture.pixels, nullptr);
  EXPECT_EQ(picture.width, 7);
  EXPECT_EQ(picture.bits_per_pixel, 0);
}

// The required byte counts follow from width × height × bytes per pixel: 2 × 2 × 3 = 12 for the
// TGA, and 2 × 2 × 4 = 16 for the BMP. The 16-bit TGA needs 4 × 2 = 8 bytes even though those
// pixels are not read. The 8-bit BMP needs 1024 palette bytes plus 1 index, which makes 1025. The
// absurd sizes are refused on their size alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedPicture,
    ::testing::Values(
        BadFile{"empty", {}, "shorter than its 18-byte header"},
        BadFile{"tga_header_cut", Bytes(17, 0), "shorter than its 18-byte header"},
        BadFile{"tga_run_length", Tga({.image_type = 10}, Bytes(4, 0)), "image type 10"},
        BadFile{"tga_grey", Tga({.image_type = 3}, Bytes(4, 0)), "image type 3"},
        BadFile{"tga_zero_width", Tga({.width = 0, .height = 5}, {}), "size 0 x 5"},
        BadFile{"tga_negative_height", Tga({.width = 3, .height = -2}, Bytes(24, 0)),
                "size 3 x -2"},
        BadFile{"tga_zero_depth", Tga({.depth = 0}, Bytes(4, 0)), "pixel depth 0"},
        BadFile{"tga_pixels_cut", Tga({.width = 2, .height = 2, .depth = 24}, Bytes(11, 0)),
                "need 12 bytes after offset 18, the file has 11"},
        BadFile{"tga_absurd_size", Tga({.width = 32767, .height = 32767}, Bytes(64, 0)),
                "32767 x 32767 pixels of 32 bits need"},
        BadFile{"tga_colour_map_cut",
                Tga({.image_type = 1, .map_length = 256, .map_entry_bits = 24, .depth = 8},
                    Bytes(100, 0)),
                "colour map of 256 entries at offset 18 runs past the end"},
        BadFile{"tga_unsupported_depth_cut", Tga({.width = 4, .depth = 16}, Bytes(7, 0)),
                "need 8 bytes"},
        BadFile{"bmp_bit_count", Bmp(1, 1, 16, Bytes(2, 0)), "16 bits per pixel"},
        BadFile{"bmp_negative_height", Bmp(1, -1, 24, Bytes(3, 0)), "size 1 x -1"},
        BadFile{"bmp_zero_width", Bmp(0, 1, 24, {}), "size 0 x 1"},
        BadFile{"bmp_pixels_cut", Bmp(2, 2, 32, Bytes(15, 0)), "need 16 bytes"},
        BadFile{"bmp_palette_cut", Bmp(1, 1, 8, Bytes(1000, 0)), "need 1025 bytes"},
        BadFile{"bmp_absurd_size", Bmp(0x7FFFFFFF, 0x7FFFFFFF, 24, Bytes(9, 0)), "need"}),
    [](const auto& info) { return std::string(info.param.what); });

class LoadPictureFile : public resources_test::ScratchFolder {};

TEST_F(LoadPictureFile, ReadsThroughTheFileReaderByProgramName) {
  resources_test::WriteFile("data/qbild.tga",
                            Tga({.width = 1, .height = 1, .depth = 24}, {1, 2, 3}));
  OpenPack(nullptr);  // disk mode
  Picture picture;
  // Load by program name lower-cases the name and looks it up as data/qbild.tga on disk.
  ASSERT_TRUE(LoadPicture(picture, "data\\QBILD.tga"));
  EXPECT_EQ(PixelAt(picture, 0, 0), 0x030201u);

  std::string error;
  Picture missing;
  EXPECT_FALSE(LoadPicture(missing, "data\\nothing.tga", &error));
  // The error names the disk path, with the backslash turned into a slash.
  EXPECT_EQ(error, "no file data/nothing.tga");
  resources_test::WriteFile("data/text.tga", resources_test::Text("not a picture, just some text"));
  EXPECT_FALSE(LoadPicture(missing, "data\\text.tga", &error));
  // The text's third byte, 't' = 116, is read as the image type at offset 2. The failed load
  // leaves pixels null.
  EXPECT_EQ(error, "TGA: image type 116 at offset 2 is not supported (uncompressed types 1 and 2)");
  EXPECT_EQ(missing.pixels, nullptr);
}

// What a part draws: 8 bits come out at 32; a depth whose pixels are not read
// loads but is refused with a reason, so that the part can say it leaves the
// picture out.
TEST_F(LoadPictureFile, DrawnPicturesAreThirtyTwoBitsOrRefused) {
  OpenPack(nullptr);  // disk mode
  resources_test::WriteFile("data/eight.tga", Tga({.image_type = 1, .map_length = 1,
                                                   .map_entry_bits = 24, .depth = 8},
                                                  {3, 2, 1, 0}));
  resources_test::WriteFile("data/sixteen.tga", Tga({.depth = 16}, {0, 0}));
  Picture eight, sixteen, missing;
  std::string error;
  ASSERT_TRUE(LoadDrawnPicture(eight, "data\\eight.tga", &error)) << error;
  EXPECT_EQ(eight.bits_per_pixel, 32);
  // The single palette entry 3,2,1 is blue, green, red, so the pixel becomes 0x010203.
  EXPECT_EQ(PixelAt(eight, 0, 0), 0x010203u);
  EXPECT_FALSE(LoadDrawnPicture(sixteen, "data\\sixteen.tga", &error));
  EXPECT_EQ(error, "16-bit pixels are not read, so the picture cannot be shown");
  // The 16-bit file still loads, with its depth set to 16, but it is refused for drawing.
  EXPECT_EQ(sixteen.bits_per_pixel, 16);
  EXPECT_FALSE(LoadDrawnPicture(missing, "data\\missing.tga", &error));
  EXPECT_EQ(error, "no file data/missing.tga");
}

TEST(ConvertPicture, EightBitsBecomeThirtyTwoThroughThePalette) {
  Picture picture = Decoded(Tga({.image_type = 1, .map_first = 0, .map_length = 2,
                                 .map_entry_bits = 24, .width = 3, .height = 1, .depth = 8},
                                {0x30, 0x20, 0x10, 0x60, 0x50, 0x40, 1, 0, 1}));
  EXPECT_TRUE(ConvertPicture(picture, 32));
  EXPECT_EQ(picture.bits_per_pixel, 32);
  // Once the pixels are at 32 bits the palette is released.
  EXPECT_EQ(picture.palette, nullptr);
  EXPECT_EQ(Pixels(picture), (std::vector<uint32_t>{0x405060, 0x102030, 0x405060}));
}

TEST(ConvertPicture, OnlyTargetThirtyTwoOnAnEightBitPictureChangesAnything) {
  Picture empty;
  // A picture with no pixels cannot be converted.
  EXPECT_FALSE(ConvertPicture(empty, 32));
  Picture eight = Decoded(Tga({.image_type = 1, .depth = 8}, {0}));
  // A target other than 32 on an 8-bit picture succeeds but changes nothing.
  EXPECT_TRUE(ConvertPicture(eight, 16));
  EXPECT_EQ(eight.bits_per_pixel, 8);
  Picture wide = Decoded(Tga({.depth = 32}, {1, 2, 3, 4}));
  const uint8_t* before = wide.pixels;
  EXPECT_TRUE(ConvertPicture(wide, 32));
  // A 32-bit picture converted to 32 keeps the same buffer.
  EXPECT_EQ(wide.pixels, before);
}

TEST(ResizePicture, TakesSourceColumnsAndRowsFromUnsignedProducts) {
  // 400 x 300 with every pixel holding its own coordinates.
  Picture picture;
  picture.width = 400;
  picture.height = 300;
  picture.bits_per_pixel = 32;
  picture.owned_pixels = std::make_unique<uint8_t[]>(400 * 300 * 4);
  picture.pixels = picture.owned_pixels.get();
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 400; ++x) picture.Pixels32()[y * 400 + x] = uint32_t(y << 16 | x);
  ASSERT_TRUE(ResizePicture(picture, 256, 256));
  EXPECT_EQ(picture.width, 256);
  EXPECT_EQ(picture.height, 256);
  // The source column is floor(x × 400 / 256) and the source row is floor(y × 300 / 256). For
  // example, x = 255 gives 102000 / 256 = 398.4, so column 398, and y = 7 gives 2100 / 256 = 8.2,
  // so row 8.
  struct { int x, y; uint32_t source_x, source_y; } cases[] = {
      {0, 0, 0, 0}, {1, 1, 1, 1}, {2, 3, 3, 3}, {128, 128, 200, 150},
      {255, 255, 398, 298}, {100, 7, 156, 8},
  };
  for (const auto& c : cases)
    EXPECT_EQ(PixelAt(picture, c.x, c.y), c.source_y << 16 | c.source_x) << c.x << "," << c.y;
}

TEST(ResizePicture, EightBitPicturesCopyIndices) {
  Picture picture = Decoded(Tga({.image_type = 1, .width = 2, .height = 1, .depth = 8}, {5, 9}));
  ASSERT_TRUE(ResizePicture(picture, 4, 2));
  // Columns 0,1,2,3 map to x × 2 / 4 = 0,0,1,1. Both rows map to y × 1 / 2 = 0.
  EXPECT_EQ(Bytes(picture.pixels, picture.pixels + 8), (Bytes{5, 5, 9, 9, 5, 5, 9, 9}));
}

TEST(ResizePicture, RefusesTheSameSizeAnEmptyPictureAndNonPositiveSizes) {
  Picture picture = Decoded(Tga({.width = 2, .height = 2, .depth = 32}, Bytes(16, 1)));
  const uint8_t* before = picture.pixels;
  // Resizing to the current size is refused.
  EXPECT_FALSE(ResizePicture(picture, 2, 2));
  EXPECT_FALSE(ResizePicture(picture, 0, 2));
  EXPECT_FALSE(ResizePicture(picture, 4, -1));
  // None of the refusals replaces the pixel buffer.
  EXPECT_EQ(picture.pixels, before);
  Picture empty;
  // A picture with no pixels cannot be resized.
  EXPECT_FALSE(ResizePicture(empty, 256, 256));
}

}  // namespace
}  // namespace resources
