// The object loader: points, the polygon fans, surfaces and their sub-chunks,
// the shared surface map, and files it must refuse.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine3d/scene.h"
#include "scenefiles/object_loader.h"
#include "tests/scenefiles/lwob_builder.h"

namespace scenefiles {
namespace {

using engine3d::kNoPoint;
using testing::LwobBuilder;

// Each test gets a scene and an empty object to load into; the loader writes surfaces into the
// global current_surface_list, which SetUp points at the scene's list and TearDown clears.
struct Fixture : ::testing::Test {
  engine3d::Scene scene;
  engine3d::SceneObject* mesh = nullptr;
  void SetUp() override {
    ASSERT_TRUE(engine3d::CreateScene(scene, 8, nullptr));
    // The object starts as kNullObject; a load sets it to kMesh.
    mesh = engine3d::AddObject(scene, "mesh", engine3d::kNullObject);
    current_surface_list = scene.surfaces;
  }
  void TearDown() override { current_surface_list = nullptr; }
  bool Load(const std::vector<uint8_t>& bytes, bool surfaces = true, std::string* error = nullptr) {
    return LoadObjectBytes(*mesh, bytes, surfaces, error);
  }
  // A polygon's surface field is an index into the scene's surface array.
  engine3d::Surface& SurfaceOf(uint32_t polygon) {
    return scene.surfaces->surfaces[mesh->polygons[polygon].surface];
  }
};

using ObjectLoader = Fixture;

TEST_F(ObjectLoader, PointsTurnOverAndPolygonsFanInReverse) {
  LwobBuilder b;
  b.SurfaceNames({"S"});
  b.Points({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}, {0, 0, 0}});
  b.Begin("POLS")
      .Polygon({0, 1, 2, 3}, 1)
      .Polygon({4}, 1)
      .Polygon({2, 4}, 1)
      .Polygon({}, 1)
      .Polygon({0, 1, 2}, 1)
      .End();
  ASSERT_TRUE(Load(b.Bytes()));
  EXPECT_EQ(mesh->kind, engine3d::kMesh);
  ASSERT_EQ(mesh->point_count, 5u) << "one surface: nothing split";
  // Points are turned over by negating y: (1, 2, 3) loads as (1, -2, 3).
  EXPECT_EQ(mesh->points[0].x, 1.0f);
  EXPECT_EQ(mesh->points[0].y, -2.0f);
  EXPECT_EQ(mesh->points[0].z, 3.0f);
  // Room is kept for 4000 points beyond those in the file.
  EXPECT_EQ(mesh->point_capacity, 5u + 4000u);
  // Fans run from the first vertex in reverse order: the quad 0 1 2 3 gives (0, 2, 1) and (0, 3,
  // 2); a single point or a line fills its unused slots with kNoPoint and an empty record gives
  // nothing, so five records give five polygons.
  struct {
    uint32_t i0, i1, i2;
  } const expected[] = {
      {0, 2, 1}, {0, 3, 2},                // the quad
      {4, kNoPoint, kNoPoint},             // a single point
      {2, 4, kNoPoint},                    // a line
      {0, 2, 1},                           // the triangle (nothing for n = 0)
  };
  ASSERT_EQ(mesh->polygon_count, std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(mesh->polygons[i].points[0], expected[i].i0);
    EXPECT_EQ(mesh->polygons[i].points[1], expected[i].i1);
    EXPECT_EQ(mesh->polygons[i].points[2], expected[i].i2);
  }
}

TEST_F(ObjectLoader, SurfaceSubchunksSetTheirFields) {
  LwobBuilder b;
  b.SurfaceNames({"ab", "abc", "Flags only"});
  b.Points({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  b.Begin("POLS").Polygon({0, 1, 2}, 1).Polygon({0, 1, 2}, 2).Polygon({0, 1, 2}, 3).End();
  b.Begin("SURF").Name("ab");  // three bytes with the NUL: one pad byte
  b.BeginSub("COLR").U8(10).U8(20).U8(30).U8(0).EndSub();
  // FLAG 0x0104 makes the surface double-sided and 0x0004 below does not, so double_sided follows
  // the 0x0100 bit.
  b.BeginSub("FLAG").U16(0x0104).EndSub();
  // DIFF, SPEC and TRAN are divided by 256 (256 gives 1, 64 gives 0.25, 128 gives 0.5), while GLOS
  // keeps its raw 64.
  b.BeginSub("DIFF").U16(256).EndSub();
  b.BeginSub("SPEC").U16(64).EndSub();
  b.BeginSub("GLOS").U16(64).EndSub();
  b.BeginSub("TRAN").U16(128).EndSub();
  b.BeginSub("XXXX").U16(1).U16(2).U8(3).EndSub();  // odd and unknown: skipped
  b.BeginSub("CTEX").Text("Cylindrical Image Map").EndSub();
  // TFLG 0x000d keeps each set bit as its own value: 1 in the x axis, 4 in z and 8 in
  // world_coordinates, with y left 0.
  b.BeginSub("TFLG").U16(0x000d).EndSub();
  b.BeginSub("TSIZ").F32(1).F32(2).F32(3).EndSub();
  b.BeginSub("TCTR").F32(-1).F32(-2).F32(-3).EndSub();
  b.BeginSub("TREF").Text("Pointer").EndSub();
  b.BeginSub("TIMG").Text("no\\such\\picture.tga").EndSub();
  b.End();
  b.Begin("SURF").Name("abc");  // four bytes with the NUL: no pad byte
  b.BeginSub("FLAG").U16(0x0004).EndSub();
  b.BeginSub("CTEX").Text("Planar Image Map").EndSub();
  b.End();
  ASSERT_TRUE(Load(b.Bytes()));
  ASSERT_EQ(scene.surfaces->count, 3u);

  // POLS surface numbers start at 1: polygon 0, on surface 1, gets "ab", the first SRFS name.
  const engine3d::Surface& ab = SurfaceOf(0);
  EXPECT_STREQ(ab.name, "ab");
  EXPECT_EQ(ab.colour.red, 10);
  EXPECT_EQ(ab.colour.green, 20);
  EXPECT_EQ(ab.colour.blue, 30);
  EXPECT_EQ(ab.double_sided, 1u);
  EXPECT_EQ(ab.diffuse, 1.0f);
  EXPECT_EQ(ab.specular, 0.25f);
  EXPECT_EQ(ab.glossiness, 64.0f);
  EXPECT_EQ(ab.transparency, 0.5f);
  EXPECT_EQ(ab.mapping, engine3d::kCylindricalMapping);
  EXPECT_EQ(ab.texture_axis_x, 1u);
  EXPECT_EQ(ab.texture_axis_y, 0u);
  EXPECT_EQ(ab.texture_axis_z, 4u);
  EXPECT_EQ(ab.world_coordinates, 8u);
  EXPECT_EQ(ab.texture_size.y, 2.0f);
  EXPECT_EQ(ab.texture_centre.y, -2.0f) << "the texture centre is not turned over";
  EXPECT_STREQ(ab.reference_name, "Pointer");
  EXPECT_EQ(ab.texture, nullptr) << "a picture that cannot be loaded leaves no texture";

  const engine3d::Surface& abc = SurfaceOf(1);
  EXPECT_STREQ(abc.name, "abc");
  EXPECT_EQ(abc.double_sided, 0u);
  EXPECT_EQ(abc.mapping, engine3d::kPlanarMapping);
  // A name in SRFS with no SURF chunk still becomes a surface.
  EXPECT_STREQ(SurfaceOf(2).name, "Flags only");
}

TEST_F(ObjectLoader, LoadWithoutSurfacesUsesThePreviousMap) {
  LwobBuilder first;
  first.SurfaceNames({"One", "Two"});
  first.Points({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  first.Begin("POLS").Polygon({0, 1, 2}, 2).End();
  ASSERT_TRUE(Load(first.Bytes()));

  // The second object is loaded with surfaces off, so its SRFS names are ignored and its surface
  // numbers go through the map the first load built: 2 gives "Two" and 1 gives "One".
  engine3d::SceneObject* second = engine3d::AddObject(scene, "second", engine3d::kMesh);
  LwobBuilder b;
  b.SurfaceNames({"Ignored", "Also ignored"});
  b.Points({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  b.Begin("POLS").Polygon({0, 1, 2}, 2).Polygon({0, 2, 1}, 1).End();
  ASSERT_TRUE(LoadObjectBytes(*second, b.Bytes(), false));
  EXPECT_EQ(scene.surfaces->count, 2u) << "no surfaces were read";
  EXPECT_STREQ(scene.surfaces->surfaces[second->polygons[0].surface].name, "Two");
  EXPECT_STREQ(scene.surfaces->surfaces[second->polygons[1].surface].name, "One");
}

TEST_F(ObjectLoader, SplitsPointsSharedBySurfaces) {
  LwobBuilder b;
  b.SurfaceNames({"A", "B"});
  b.Points({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}});
  // Polygon 1 on A uses points 0, 1, 2 and polygon 2 on B uses 1, 3, 2; points 1 and 2 lie on both
  // surfaces, so B gets its own copy of each and the mesh holds 4 + 2 = 6.
  b.Begin("POLS").Polygon({0, 1, 2}, 1).Polygon({1, 3, 2}, 2).End();
  ObjectFileCounts counts;
  ASSERT_TRUE(LoadObjectBytes(*mesh, b.Bytes(), true, nullptr, &counts));
  // The counts give what the file holds, before any splitting.
  EXPECT_EQ(counts.file_points, 4u);
  EXPECT_EQ(counts.file_polygons, 2u);
  EXPECT_EQ(mesh->point_count, 6u) << "points 1 and 2 are copied once each";
}

TEST_F(ObjectLoader, PolygonCapacityStopsTheChunk) {
  // A 500-gon takes 1004 bytes and gives 498 triangles; the capacity is
  // length / 8 + 2000, so enough of them run past it.
  LwobBuilder b;
  b.SurfaceNames({"S"});
  b.Begin("PNTS");
  for (int i = 0; i < 500; ++i) b.F32(float(i)).F32(0).F32(0);
  b.End();
  b.Begin("POLS");
  std::vector<uint16_t> ring(500);
  for (int i = 0; i < 500; ++i) ring[i] = uint16_t(i);
  const int records = 40;
  for (int r = 0; r < records; ++r) {
    // Each record is a count, 500 indices and surface 1: 2 + 1000 + 2 = 1004 bytes.
    b.U16(500);
    for (uint16_t v : ring) b.U16(v);
    b.U16(1);
  }
  b.End();
  ASSERT_TRUE(Load(b.Bytes()));
  // 40 records make 40160 bytes, and 40160 / 8 + 2000 = 7020, while the records would give 40 ×
  // 498 = 19920 triangles; the load still succeeds and stops one short of the capacity, at 7019.
  const uint32_t capacity = uint32_t(records * 1004 / 8 + 2000);
  EXPECT_EQ(mesh->polygon_capacity, capacity);
  EXPECT_EQ(mesh->polygon_count, capacity - 1);
}

TEST_F(ObjectLoader, LastChunkEndingAtTheFileEndIsFine) {
  LwobBuilder b;
  // Only a PNTS chunk, with no SRFS or POLS, whose last byte is the file's last byte.
  b.Points({{0, 0, 0}});
  ASSERT_TRUE(Load(b.Bytes()));
  EXPECT_EQ(mesh->point_count, 1u);
  EXPECT_EQ(mesh->polygon_count, 0u);
}

TEST_F(ObjectLoader, RefusesMalformedFiles) {
  // A valid file of one surface and three points; each case spoils a copy of it or appends a bad
  // chunk.
  auto base = [] {
    LwobBuilder b;
    b.SurfaceNames({"S"});
    b.Points({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    return b;
  };
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* error;  // a part of the message
  };
  std::vector<Case> cases;
  cases.push_back({"empty", {}, "FORM header"});
  {
    auto bytes = base().Bytes();
    // Offset 8 is the form type, after FORM and its length.
    bytes[8] = 'X';
    cases.push_back({"not LWOB", bytes, "form type at offset 8: expected \"LWOB\""});
  }
  {
    auto bytes = base().Bytes();
    // The FORM length was set before the cut, so it claims 12 bytes, the last point of PNTS, that
    // are not there.
    bytes.resize(bytes.size() - 12);
    cases.push_back({"cut inside PNTS", bytes, "FORM length"});
  }
  {
    auto b = base();
    // Index 3 where only points 0 to 2 exist.
    b.Begin("POLS").Polygon({0, 1, 3}, 1).End();
    cases.push_back({"index past the points", b.Bytes(), "vertex indices below the point count 3"});
  }
  {
    auto b = base();
    // A surface number with the top bit set is refused as a detail polygon rather than as out of
    // range.
    b.Begin("POLS").Polygon({0, 1, 2}, 0x8001).End();
    cases.push_back({"detail polygon", b.Bytes(), "detail polygons"});
  }
  {
    auto b = base();
    b.Begin("POLS").Polygon({0, 1, 2}, 512).End();
    cases.push_back({"surface 512", b.Bytes(), "surface number 1 to 511, found 512"});
  }
  {
    auto b = base();
    b.Begin("POLS").Polygon({0, 1, 2}, 0).End();
    cases.push_back({"surface 0", b.Bytes(), "surface number 1 to 511, found 0"});
  }
  {
    auto b = base();
    b.Begin("POLS").U16(501);
    for (int i = 0; i < 501; ++i) b.U16(0);
    b.U16(1).End();
    cases.push_back({"501 vertices", b.Bytes(), "at most 500 vertices"});
  }
  {
    auto b = base();
    // The record claims 3 vertices but the chunk ends after its count and two indices, with no
    // third index or surface.
    b.Begin("POLS").U16(3).U16(0).U16(1).End();
    cases.push_back({"record past the chunk", b.Bytes(), "POLS record of 3 vertices"});
  }
  {
    auto b = base();
    // Two name bytes and no NUL before the chunk ends.
    b.Begin("SRFS").U8('a').U8('b').End();
    cases.push_back({"name without NUL", b.Bytes(), "SRFS name"});
  }
  {
    auto b = base();
    // Two colour bytes where the working COLR sub-chunk above holds four.
    b.Begin("SURF").Name("S").BeginSub("COLR").U8(1).U8(2).EndSub().End();
    cases.push_back({"short COLR", b.Bytes(), "COLR sub-chunk"});
  }
  {
    auto b = base();
    // Written with Id and U16, the DIFF header claims 40 bytes while only 2 follow before the SURF
    // chunk ends.
    b.Begin("SURF").Name("S").Id("DIFF").U16(40).U16(256).End();
    cases.push_back({"sub-chunk past the chunk", b.Bytes(), "\"DIFF\" sub-chunk"});
  }
  {
    auto b = base();
    b.Begin("SRFS").Name(std::string(256, 'n')).End();
    cases.push_back({"long name", b.Bytes(), "at most 255 bytes"});
  }
  {
    auto b = base();
    b.Begin("POLS").Polygon({0, 1, 2}, 1).End();
    // The later PNTS holds one point while the POLS above uses three, and indices are checked
    // against that last PNTS.
    b.Points({{0, 0, 0}});
    cases.push_back({"later PNTS smaller", b.Bytes(), "of the last PNTS chunk"});
  }
  {
    auto b = base();
    // Six bytes, fewer than an 8-byte chunk header.
    b.Id("JUNK").U16(0);
    cases.push_back({"trailing bytes", b.Bytes(), "chunk header"});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    EXPECT_FALSE(Load(c.bytes, true, &error));
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
    // The mesh is reused across cases, and after each failed load it holds no points or polygons.
    EXPECT_EQ(mesh->point_count, 0u);
    EXPECT_EQ(mesh->polygon_count, 0u);
  }
}

TEST_F(ObjectLoader, FullSurfaceListIsRefused) {
  engine3d::SurfaceList small;
  // A list made with 1 cannot take both SRFS names; TearDown clears the global pointer, which
  // otherwise would still point at this local list.
  ASSERT_TRUE(engine3d::CreateSurfaceList(small, 1));
  current_surface_list = &small;
  LwobBuilder b;
  b.SurfaceNames({"A", "B"});
  std::string error;
  EXPECT_FALSE(Load(b.Bytes(), true, &error));
  EXPECT_NE(error.find("surface list is full"), std::string::npos) << error;
}

TEST_F(ObjectLoader, LoadablePictureBecomesTheTexture) {
  // A 2 x 1 TGA (type 2, 24 bits) in the working folder, named as the
  // program names files.
  const uint8_t tga[] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 1, 0, 24, 0,
                         255, 0, 0, 0, 255, 0};
  {
    // The file is written in lower case while TIMG names it in upper case, and the loader still
    // finds it in the current directory; the 24-bit picture arrives with 32 bits per pixel.
    std::ofstream out("lw_test_texture.tga", std::ios::binary);
    out.write(reinterpret_cast<const char*>(tga), sizeof tga);
  }
  LwobBuilder b;
  b.SurfaceNames({"Tex"});
  b.Begin("SURF").Name("Tex");
  b.BeginSub("CTEX").Text("Planar Image Map").EndSub();
  b.BeginSub("TIMG").Text("LW_TEST_TEXTURE.TGA").EndSub();
  b.End();
  ASSERT_TRUE(Load(b.Bytes()));
  const engine3d::Surface& surface = scene.surfaces->surfaces[0];
  ASSERT_NE(surface.texture, nullptr);
  EXPECT_EQ(surface.texture->width, 2);
  EXPECT_EQ(surface.texture->bits_per_pixel, 32);
  // Only the low 24 bits of the first pixel are compared, so the fourth byte is not checked.
  EXPECT_EQ(surface.texture->Pixels32()[0] & 0xFFFFFF, 0x0000FFu);
  std::remove("lw_test_texture.tga");
}

TEST_F(ObjectLoader, RealObjectsLoadEveryPolygon) {
  struct Real {
    const char* name;
    uint32_t file_points, polygons;  // fan triangles + lines + single points
  } const reals[] = {
      {"assimp/ConcavePolygon.lwo", 64, 64},
      {"vreng/noma.lwo", 11418, 19219},
      {"vreng/demon.lwo", 4863, 10916 + 186 + 4},
      {"vreng/penguin.lwo", 296, 616},
  };
  for (const Real& real : reals) {
    SCOPED_TRACE(real.name);
    std::ifstream in(std::string(KAVLAN_TESTDATA_DIR) + "/lightwave/" + real.name, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    ObjectFileCounts counts;
    std::string error;
    ASSERT_TRUE(LoadObjectBytes(*mesh, bytes, true, &error, &counts)) << error;
    EXPECT_EQ(counts.file_points, real.file_points);
    // Each count equals the fan triangles, lines and single points the LWOB decoder test counts
    // for the same file.
    EXPECT_EQ(mesh->polygon_count, real.polygons);
    EXPECT_GE(mesh->point_count, real.file_points);
    // Every slot of every polygon is either kNoPoint or a loaded point, after any splitting.
    for (uint32_t i = 0; i < mesh->polygon_count; ++i) {
      for (uint32_t v : mesh->polygons[i].points) {
        ASSERT_TRUE(v == engine3d::kNoPoint || v < mesh->point_count);
      }
    }
  }
}

TEST_F(ObjectLoader, MissingFileFails) {
  std::string error;
  // The error is exactly "cannot open", and the kind is kMesh although the file never opened, so
  // it is set whether or not the load succeeds.
  EXPECT_FALSE(LoadObject(*mesh, "no\\such\\object.lwo", true, &error));
  EXPECT_EQ(error, "cannot open");
  EXPECT_EQ(mesh->kind, engine3d::kMesh);
}

}  // namespace
}  // namespace scenefiles
