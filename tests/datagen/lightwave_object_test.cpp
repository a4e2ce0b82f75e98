// The generated LightWave objects, taken apart as the object loader reads
// them: chunk layout, indices, surfaces, the morph targets' shared topology
// and the facing of closed meshes.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>

#include "tests/datagen/data_set.h"
#include "tests/datagen/lightwave_reader.h"
#include "tests/support/test_data.h"

namespace {

using datagen_test::DataSet;
using datagen_test::FileBytes;
using datagen_test::ReadLwob;
using datagen_test::ReadObject;

std::vector<std::string> ObjectNames() {
  std::vector<std::string> names;
  for (const auto& f : DataSet())
    if (f.name.ends_with(".lwo")) names.push_back(f.name);
  return names;
}

// The test's reader must agree with real files before it may judge ours.
TEST(LightWaveReader, AgreesWithRealObjectFiles) {
  KAVLAN_REQUIRE_TEST_DATA("lightwave");
  struct Case {
    const char* file;
    size_t points, records, triangles;
  };
  const Case cases[] = {
      {"blender-import-lwo/box1.5.lwo", 8, 6, 12},  // six surfaces, padded names
      {"assimp/ConcavePolygon.lwo", 64, 1, 64},     // one 66-gon
      {"java3d/redcone.lwo", 26, 48, 48},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::ifstream in(test_support::TestDataDir() / "lightwave" / c.file,
                     std::ios::binary);
    ASSERT_TRUE(in) << c.file;
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    const ReadObject obj = ReadLwob(bytes);
    EXPECT_EQ(obj.error, "");
    EXPECT_EQ(obj.point_count(), c.points);
    EXPECT_EQ(obj.records.size(), c.records);
    EXPECT_EQ(obj.Triangles(), c.triangles);
    EXPECT_EQ(obj.surfaces.size(), obj.surface_names.size());
  }
}

TEST(GeneratedObjects, AreWellFormedForTheLoader) {
  std::set<std::string> files;
  for (const auto& f : DataSet()) files.insert(f.name);
  for (const std::string& name : ObjectNames()) {
    SCOPED_TRACE(name);
    const ReadObject obj = ReadLwob(FileBytes(name));
    EXPECT_EQ(obj.error, "");
    // The loader numbers polygon surfaces through the SRFS list it read last,
    // so the list must come before the polygons.
    const auto srfs = std::find(obj.chunks.begin(), obj.chunks.end(), "SRFS");
    const auto pols = std::find(obj.chunks.begin(), obj.chunks.end(), "POLS");
    ASSERT_NE(pols, obj.chunks.end());
    ASSERT_NE(std::find(obj.chunks.begin(), obj.chunks.end(), "PNTS"), obj.chunks.end());
    EXPECT_LT(srfs, pols);
    EXPECT_GT(obj.point_count(), 0u);
    for (const auto& r : obj.records) {
      EXPECT_GE(r.points.size(), 1u);
      EXPECT_LE(r.points.size(), 500u);
      for (uint16_t i : r.points) EXPECT_LT(i, obj.point_count());
      EXPECT_GE(r.surface, 1);
      EXPECT_LE(r.surface, obj.surface_names.size());
    }
    // Every listed surface is described, with the sub-chunks the loader reads.
    ASSERT_EQ(obj.surfaces.size(), obj.surface_names.size());
    for (const auto& s : obj.surfaces) {
      EXPECT_NE(std::find(obj.surface_names.begin(), obj.surface_names.end(), s.name),
                obj.surface_names.end());
      for (const char* id : {"COLR", "FLAG", "DIFF", "SPEC", "GLOS", "TRAN"})
        EXPECT_EQ(s.sub.count(id), 1u) << s.name << " lacks " << id;
      if (s.sub.count("TIMG")) {
        EXPECT_EQ(files.count(s.Str("TIMG")), 1u) << "texture not in the data set";
        const std::string map = s.Str("CTEX");
        EXPECT_TRUE(map == "Planar Image Map" || map == "Cylindrical Image Map") << map;
        const uint16_t axis = s.U16("TFLG") & 7;
        EXPECT_TRUE(axis == 1 || axis == 2 || axis == 4) << "one texture axis";
        for (int i = 0; i < 3; ++i) EXPECT_GT(s.F32("TSIZ", i), 0.0f);
      }
    }
  }
}

// Counts the generator means each object to have, as the loader will count
// them: points, records, triangles after fanning, two-point lines.
TEST(GeneratedObjects, HaveTheIntendedCounts) {
  struct Case {
    const char* name;
    size_t points, records, triangles, lines;
  };
  const Case cases[] = {
      {"data\\single.lwo", 144 * 8, 144 * 8, 144 * 8 * 2, 0},
      {"data\\odlar\\mirror.lwo", 4, 1, 2, 0},
      {"data\\morph\\lattice.lwo", 216, 540, 0, 540},
      {"data\\odlar\\crystal.lwo", 17 + 32, 8 + 8 + 1 + 16, 6 + 16 + 8, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ReadObject obj = ReadLwob(FileBytes(c.name));
    EXPECT_EQ(obj.point_count(), c.points);
    EXPECT_EQ(obj.records.size(), c.records);
    EXPECT_EQ(obj.Triangles(), c.triangles);
    size_t lines = 0;
    for (const auto& r : obj.records) lines += r.points.size() == 2;
    EXPECT_EQ(lines, c.lines);
  }
}

TEST(GeneratedObjects, MorphTargetsShareOneTopology) {
  const ReadObject a = ReadLwob(FileBytes("data\\morph\\morph01.lwo"));
  const ReadObject b = ReadLwob(FileBytes("data\\morph\\morph02.lwo"));
  const ReadObject c = ReadLwob(FileBytes("data\\morph\\morph03.lwo"));
  ASSERT_GT(a.point_count(), 100u);
  for (const ReadObject* t : {&b, &c}) {
    ASSERT_EQ(t->point_count(), a.point_count());
    ASSERT_EQ(t->records.size(), a.records.size());
    for (size_t i = 0; i < a.records.size(); ++i) {
      EXPECT_EQ(t->records[i].points, a.records[i].points) << "record " << i;
      EXPECT_EQ(t->records[i].surface, a.records[i].surface);
    }
    // One surface only: the loader splits no point between surfaces, so the
    // point order stays as written.
    EXPECT_EQ(t->surface_names.size(), 1u);
  }
  // The shapes themselves differ.
  EXPECT_NE(a.points, b.points);
  EXPECT_NE(b.points, c.points);
}

// The loader fans a record (q0, q1, ..., qn) into triangles (q0, q(i+1), q(i))
// with y negated; a triangle's front is where (p1 - p0) x (p2 - p0) points.
// On a closed mesh around `centre` every front must face away from it.
void ExpectFacesOutward(const std::string& name, float cx, float cy, float cz) {
  SCOPED_TRACE(name);
  const ReadObject obj = ReadLwob(FileBytes(name));
  auto p = [&](uint16_t i) {
    return std::array<float, 3>{obj.points[i * 3], -obj.points[i * 3 + 1], obj.points[i * 3 + 2]};
  };
  int checked = 0;
  for (const auto& r : obj.records) {
    if (r.points.size() < 3) continue;
    for (size_t i = 1; i + 1 < r.points.size(); ++i) {
      const auto p0 = p(r.points[0]), p1 = p(r.points[i + 1]), p2 = p(r.points[i]);
      const float ax = p1[0] - p0[0], ay = p1[1] - p0[1], az = p1[2] - p0[2];
      const float bx = p2[0] - p0[0], by = p2[1] - p0[1], bz = p2[2] - p0[2];
      const float nx = ay * bz - az * by, ny = az * bx - ax * bz, nz = ax * by - ay * bx;
      const float mx = (p0[0] + p1[0] + p2[0]) / 3 - cx, my = (p0[1] + p1[1] + p2[1]) / 3 + cy,
                  mz = (p0[2] + p1[2] + p2[2]) / 3 - cz;
      EXPECT_GT(nx * mx + ny * my + nz * mz, 0.0f) << "record with first point " << r.points[0];
      ++checked;
    }
  }
  EXPECT_GT(checked, 0);
}

TEST(GeneratedObjects, ClosedMeshesFaceOutwards) {
  ExpectFacesOutward("data\\morph\\morph01.lwo", 0, 0, 0);
  ExpectFacesOutward("data\\morph\\morph02.lwo", 0, 0, 0);
  ExpectFacesOutward("data\\odlar\\moon.lwo", 0, 0, 0);
  ExpectFacesOutward("data\\odlar\\crystal.lwo", 0, -0.2f, 0);
}

TEST(GeneratedObjects, MirrorIsOneTexturedQuadFacingForward) {
  const ReadObject obj = ReadLwob(FileBytes("data\\odlar\\mirror.lwo"));
  ASSERT_EQ(obj.point_count(), 4u);
  ASSERT_EQ(obj.surfaces.size(), 1u);
  EXPECT_EQ(obj.surfaces[0].name, "$mirror");
  EXPECT_FALSE(obj.surfaces[0].Str("TIMG").empty());
  // Flat in z = 0, the plane the mirror reflects in.
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(obj.points[i * 3 + 2], 0.0f);
  // Points 0, 1, 3, 2 run round the outline.
  ASSERT_EQ(obj.records.size(), 1u);
  const auto& q = obj.records[0].points;
  ASSERT_EQ(q.size(), 4u);
  std::set<uint16_t> corners(q.begin(), q.end());
  EXPECT_EQ(corners.size(), 4u);
  auto at = [&](uint16_t i, int k) { return obj.points[i * 3 + k]; };
  EXPECT_EQ(at(0, 1), at(1, 1));  // 0 and 1 share the top edge
  EXPECT_EQ(at(2, 1), at(3, 1));
  EXPECT_EQ(at(1, 0), at(3, 0));  // 1 and 3 share the right edge
}

// The scene objects between them exercise every surface feature.
TEST(GeneratedObjects, SurfacesCoverEveryFeature) {
  bool double_sided = false, smooth = false, glossy = false, transparent = false;
  bool planar = false, cylindrical = false, reference = false, ngon = false, line = false;
  for (const std::string& name : ObjectNames()) {
    const ReadObject obj = ReadLwob(FileBytes(name));
    for (const auto& s : obj.surfaces) {
      double_sided |= (s.U16("FLAG") & 256) != 0;
      smooth |= (s.U16("FLAG") & 4) != 0;
      glossy |= s.U16("SPEC") > 0 && s.U16("GLOS") > 0;
      transparent |= s.U16("TRAN") > 0;
      planar |= s.Str("CTEX") == "Planar Image Map";
      cylindrical |= s.Str("CTEX") == "Cylindrical Image Map";
      reference |= !s.Str("TREF").empty();
    }
    for (const auto& r : obj.records) {
      ngon |= r.points.size() > 4;
      line |= r.points.size() == 2;
    }
  }
  EXPECT_TRUE(double_sided);
  EXPECT_TRUE(smooth);
  EXPECT_TRUE(glossy);
  EXPECT_TRUE(transparent);
  EXPECT_TRUE(planar);
  EXPECT_TRUE(cylindrical);
  EXPECT_TRUE(reference);
  EXPECT_TRUE(ngon);
  EXPECT_TRUE(line);
}

}  // namespace
