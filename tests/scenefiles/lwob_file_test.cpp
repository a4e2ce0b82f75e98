// The LWOB decoder on the real files and on malformed copies of them.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "scenefiles/lwob_file.h"

namespace scenefiles {
namespace {

// A missing file gives an empty vector, which the first test rejects before decoding.
std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::string TestData(const std::string& name) {
  return std::string(KAVLAN_TESTDATA_DIR) + "/lightwave/" + name;
}

struct Counts {
  size_t points = 0, records = 0, fan_triangles = 0, lines = 0, single = 0, surfaces = 0;
};

// Walks each POLS chunk's flat array, where a record is its vertex count n, n indices and a
// surface number, so the next record starts n + 2 entries on; a quad takes six entries and counts
// as two fan triangles, while two-vertex and one-vertex records count as lines and single points.
Counts Count(const LwobFile& file) {
  Counts c;
  for (const LwobChunk& chunk : file.chunks) {
    if (chunk.kind == LwobChunk::kPoints) c.points += chunk.points.size();
    if (chunk.kind == LwobChunk::kSurfaceNames) c.surfaces += chunk.names.size();
    if (chunk.kind != LwobChunk::kPolygons) continue;
    for (size_t at = 0; at < chunk.polygons.size(); at += chunk.polygons[at] + 2) {
      const uint16_t n = chunk.polygons[at];
      ++c.records;
      if (n >= 3) c.fan_triangles += n - 2;
      if (n == 2) ++c.lines;
      if (n == 1) ++c.single;
    }
  }
  return c;
}

// Figures from the test data's notes.
struct RealObject {
  const char* name;
  // In Counts order: points, records, fan triangles, lines, single points, surfaces; where records
  // are fewer than fan triangles the file holds polygons of more than three vertices.
  Counts counts;
} const kRealObjects[] = {
    {"java3d/greenball.lwo", {266, 528, 528, 0, 0, 1}},
    {"java3d/redcone.lwo", {26, 48, 48, 0, 0, 1}},
    {"assimp/ConcavePolygon.lwo", {64, 1, 64, 0, 0, 1}},
    {"assimp/formatDetection.lwo", {24, 1, 22, 0, 0, 1}},
    {"assimp/bluewithcylindrictexz.lwo", {8, 6, 12, 0, 0, 1}},
    {"assimp/sphere_with_mat_gloss_10pc.lwo", {266, 288, 528, 0, 0, 1}},
    {"blender-import-lwo/box0.5.lwo", {8, 6, 12, 0, 0, 1}},
    {"blender-import-lwo/box1.5.lwo", {8, 6, 12, 0, 0, 6}},
    {"blender-import-lwo/box3-uv-layers.lwo", {798, 864, 1584, 0, 0, 1}},
    {"vreng/penguin.lwo", {296, 616, 616, 0, 0, 4}},
    {"vreng/head.lwo", {513, 930, 930, 0, 0, 3}},
    {"vreng/noma.lwo", {11418, 19219, 19219, 0, 0, 12}},
    {"vreng/demon.lwo", {4863, 7669, 10916, 186, 4, 31}},
};

TEST(LwobFile, RealObjectsDecodeWithTheirCounts) {
  for (const RealObject& real : kRealObjects) {
    SCOPED_TRACE(real.name);
    const auto bytes = ReadFile(TestData(real.name));
    ASSERT_FALSE(bytes.empty());
    LwobFile file;
    std::string error;
    ASSERT_TRUE(ParseLwob(bytes, true, file, error)) << error;
    const Counts c = Count(file);
    EXPECT_EQ(c.points, real.counts.points);
    EXPECT_EQ(c.records, real.counts.records);
    EXPECT_EQ(c.fan_triangles, real.counts.fan_triangles);
    EXPECT_EQ(c.lines, real.counts.lines);
    EXPECT_EQ(c.single, real.counts.single);
    EXPECT_EQ(c.surfaces, real.counts.surfaces);
  }
}

TEST(LwobFile, EveryTruncatedCopyIsRefused) {
  for (const char* name : {"vreng/demon.lwo", "assimp/bluewithcylindrictexz.lwo",
                           "blender-import-lwo/box1.5.lwo"}) {
    SCOPED_TRACE(name);
    const auto bytes = ReadFile(TestData(name));
    // Every length that cuts a chunk short; the demon is long, so it is cut
    // at a stride.
    const size_t step = bytes.size() > 4000 ? 7 : 1;
    // Every size from 0 up to one byte short of the whole file is tried, or every seventh for the
    // long file, and each must be refused with an error that names an offset.
    size_t refused = 0, tried = 0;
    for (size_t size = 0; size < bytes.size(); size += step) {
      LwobFile file;
      std::string error;
      ++tried;
      // The span covers only the first size bytes, so the decoder sees a short file without a
      // copy.
      if (!ParseLwob(std::span(bytes.data(), size), true, file, error)) {
        ++refused;
        EXPECT_NE(error.find("offset"), std::string::npos) << error;
      }
    }
    // Equal counts mean no short copy was accepted.
    EXPECT_EQ(refused, tried);
  }
}

TEST(LwobFile, CorruptedCopiesAreRefusedOrLoadInBounds) {
  // Overwrite single bytes of a small file with every value that matters and
  // run the decoder (under the sanitizers this also checks every read).
  const auto original = ReadFile(TestData("blender-import-lwo/box1.5.lwo"));
  // Each byte in turn takes each of four values; an accepted copy needs no further check, while a
  // refused one must carry a message.
  for (size_t at = 0; at < original.size(); ++at) {
    for (uint8_t value : {uint8_t(0x00), uint8_t(0x01), uint8_t(0x7f), uint8_t(0xff)}) {
      auto bytes = original;
      bytes[at] = value;
      LwobFile file;
      std::string error;
      if (ParseLwob(bytes, true, file, error)) continue;
      EXPECT_FALSE(error.empty());
    }
  }
}

}  // namespace
}  // namespace scenefiles
