// The data set as a whole: the names the program asks for, determinism, the
// pack, and every picture read back through the program's own loader.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include <unistd.h>

#include "resources/data_pack.h"
#include "resources/pack_writer.h"
#include "resources/picture.h"
#include "tests/datagen/data_set.h"
#include "tests/support/run_program.h"

namespace {

using datagen_test::DataSet;
using datagen_test::FileBytes;

// Every data file that the program names itself.
const char* const kProgramFiles[] = {
    "data\\startpicture.tga",       "data\\floormap.tga",          "data\\metaback.tga",
    "data\\qbild.tga",              "data\\singleback.tga",        "data\\endpicture.tga",
    "data\\meta_tmap.tga",          "data\\meta_emap.tga",         "data\\morph\\morph_tmap.tga",
    "data\\morph\\morph_emap.tga",  "data\\single.lwo",            "data\\morph\\morph01.lwo",
    "data\\morph\\morph02.lwo",     "data\\morph\\morph03.lwo",    "data\\morph\\wire.lws",
    "data\\odlar\\main.lws",        "data\\odlar\\second.lws",     "data\\tonvek.xm",
};

TEST(DataSet, HoldsEveryFileTheProgramNamesOnce) {
  std::set<std::string> names;
  for (const auto& f : DataSet()) {
    EXPECT_TRUE(names.insert(f.name).second) << "twice: " << f.name;
    EXPECT_EQ(f.name.rfind("data\\", 0), 0u) << f.name;
  }
  for (const char* name : kProgramFiles) EXPECT_EQ(names.count(name), 1u) << name;
}

TEST(DataSet, TwoRunsGiveTheSameBytes) {
  const auto again = datagen::MakeDataSet();
  ASSERT_EQ(again.size(), DataSet().size());
  for (size_t i = 0; i < again.size(); ++i) {
    EXPECT_EQ(again[i].name, DataSet()[i].name);
    EXPECT_TRUE(again[i].bytes == DataSet()[i].bytes) << again[i].name << " differs";
  }
}

TEST(DataSet, DiskPathsAreLowerCaseWithSlashes) {
  EXPECT_EQ(datagen::DiskPath("data\\morph\\Morph01.LWO"), "data/morph/morph01.lwo");
  EXPECT_EQ(datagen::DiskPath("data\\qbild.tga"), "data/qbild.tga");
}

// Decodes the generated pack into the process-wide pack, so every FileReader
// of the program reads from it as it does at run time.
class PackedDataSet : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::vector<resources::PackRecord> records;
    for (const auto& f : DataSet()) records.push_back({f.name, f.bytes});
    std::string error;
    ASSERT_TRUE(resources::EncodePack(records, pack_bytes(), &error)) << error;
    std::string warnings;
    resources::DecodePack(resources::data_pack, pack_bytes(), "ruvkorg.dat", &warnings);
    EXPECT_EQ(warnings, "");
  }
  static std::vector<uint8_t>& pack_bytes() {
    static std::vector<uint8_t> bytes;
    return bytes;
  }
};

TEST_F(PackedDataSet, EveryRecordComesBackWithItsBytes) {
  const auto& pack = resources::data_pack;
  ASSERT_EQ(pack.mode, resources::kPackMode);
  ASSERT_EQ(size_t(pack.count), DataSet().size());
  for (int i = 0; i < pack.count; ++i) {
    const auto& f = DataSet()[size_t(i)];
    std::string lower = f.name;
    resources::LowerCaseName(lower);
    EXPECT_EQ(std::string(pack.entries[i].name), lower);
    ASSERT_EQ(size_t(pack.entries[i].size), f.bytes.size()) << f.name;
    EXPECT_TRUE(std::equal(f.bytes.begin(), f.bytes.end(), pack.entries[i].data)) << f.name;
  }
}

struct PictureCase {
  const char* name;
  int width, height, bits;  // as loaded, before conversion
};

// Full-frame pictures at 400 x 300, textures at 256 x 256; the floor map is
// the colour-mapped file and the column texture the BMP.
const PictureCase kPictures[] = {
    {"data\\startpicture.tga", 400, 300, 32},      {"data\\endpicture.tga", 400, 300, 32},
    {"data\\metaback.tga", 400, 300, 32},          {"data\\singleback.tga", 400, 300, 32},
    {"data\\qbild.tga", 400, 300, 32},             {"data\\floormap.tga", 256, 256, 8},
    {"data\\meta_tmap.tga", 256, 256, 32},         {"data\\meta_emap.tga", 256, 256, 32},
    {"data\\morph\\morph_tmap.tga", 256, 256, 32}, {"data\\morph\\morph_emap.tga", 256, 256, 32},
    {"data\\morph\\panel.tga", 256, 256, 32},      {"data\\odlar\\mirror.tga", 256, 256, 32},
    {"data\\odlar\\stalk.tga", 256, 256, 32},      {"data\\odlar\\moon.tga", 256, 256, 32},
    {"data\\odlar\\tiles.tga", 256, 256, 32},      {"data\\odlar\\column.bmp", 256, 256, 32},
    {"data\\odlar\\banner.tga", 256, 256, 32},
};

TEST_F(PackedDataSet, EveryPictureLoadsAtItsSizeAndIsNotBlank) {
  for (const PictureCase& c : kPictures) {
    SCOPED_TRACE(c.name);
    resources::Picture pic;
    std::string error;
    ASSERT_TRUE(resources::LoadPicture(pic, c.name, &error)) << error;
    EXPECT_EQ(pic.width, c.width);
    EXPECT_EQ(pic.height, c.height);
    EXPECT_EQ(pic.bits_per_pixel, c.bits);
    ASSERT_TRUE(resources::ConvertPicture(pic, 32));
    // Not one flat colour: a picture with nothing in it would pass the size.
    std::set<uint32_t> colours;
    for (int i = 0; i < pic.width * pic.height; ++i) colours.insert(pic.Pixels32()[i] & 0xFFFFFF);
    EXPECT_GT(colours.size(), 8u);
  }
}

TEST_F(PackedDataSet, PictureFormatsCoverEveryReaderPath) {
  // Byte 2 of a TGA is its image type, byte 16 its depth; a BMP starts "BM".
  const auto& floor = FileBytes("data\\floormap.tga");
  EXPECT_EQ(floor[2], 1);   // colour-mapped
  EXPECT_EQ(floor[16], 8);
  const auto& overlay = FileBytes("data\\qbild.tga");
  EXPECT_EQ(overlay[2], 2);  // true colour with alpha
  EXPECT_EQ(overlay[16], 32);
  const auto& start = FileBytes("data\\startpicture.tga");
  EXPECT_EQ(start[2], 2);
  EXPECT_EQ(start[16], 24);
  const auto& bmp = FileBytes("data\\odlar\\column.bmp");
  EXPECT_EQ(bmp[0], 'B');
  EXPECT_EQ(bmp[1], 'M');
}

TEST_F(PackedDataSet, StartPictureRowsAreRightWayUp) {
  // The title sits in the upper half and the ground grid at the bottom: the
  // bottom rows must be the grid's dark ground, not the starry sky.
  resources::Picture pic;
  ASSERT_TRUE(resources::LoadPicture(pic, "data\\startpicture.tga"));
  auto brightness = [&](int y0, int y1) {
    double sum = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = 0; x < pic.width; ++x) {
        const uint32_t p = pic.Pixels32()[y * pic.width + x];
        sum += ((p >> 16) & 255) + ((p >> 8) & 255) + (p & 255);
      }
    return sum / ((y1 - y0) * pic.width);
  };
  // The title band is far brighter than the sky above it.
  EXPECT_GT(brightness(60, 110), 2 * brightness(0, 30));
}

#ifdef KAVLAN_PACK_TOOL
TEST_F(PackedDataSet, RoundTripsThroughKavlanPack) {
  namespace fs = std::filesystem;
  // A folder of this process's own: other checkouts may run the same test.
  const fs::path dir =
      fs::temp_directory_path() / ("kavlan_datagen_pack_test_" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::string error;
  std::vector<datagen::DataFile> files = DataSet();
  ASSERT_TRUE(datagen::WriteDataSet(files, dir.string(), &error)) << error;
  const test_support::ProgramRun run = test_support::RunProgram(
      std::string(KAVLAN_PACK_TOOL) + " extract '" + (dir / "ruvkorg.dat").string() + "' '" +
      (dir / "out").string() + "'");
  ASSERT_EQ(run.status, 0) << run.output;
  for (const auto& f : files) {
    std::ifstream in(dir / "out" / datagen::DiskPath(f.name), std::ios::binary);
    ASSERT_TRUE(in) << f.name;
    const std::vector<uint8_t> back((std::istreambuf_iterator<char>(in)), {});
    EXPECT_TRUE(back == f.bytes) << f.name;
    // The loose files written beside the pack are the same bytes too.
    std::ifstream loose(dir / datagen::DiskPath(f.name), std::ios::binary);
    const std::vector<uint8_t> disk((std::istreambuf_iterator<char>(loose)), {});
    EXPECT_TRUE(disk == f.bytes) << f.name;
  }
  fs::remove_all(dir);
}
#endif

}  // namespace
