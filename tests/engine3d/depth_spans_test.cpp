// The depth spans logged while drawing textured triangles with a depth test
// onto a cleared depth buffer, and the depth they stand in for: drawing the
// same triangles again with the depth-only filler. Random overlapping
// triangles (shared edges, ties, slivers, rows above the frame) must leave
// the same frame and depth both ways, with the plain and the vector
// kernels.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine3d/span_fillers.h"
#include "raster_fixture.h"
#include "random_source.h"

namespace engine3d {
namespace {

using testing::Random;

constexpr uint32_t kTextured = 0x109;  // texture added to the pixel, depth tested
constexpr uint32_t kDepthOnly = 0x2008;

// Triangles with u, v, D: fans and strips that share vertices (so their
// edges are shared), triangles piled on each other, slivers, ties, a few
// reaching above the frame.
std::vector<TriangleSetup> RandomTriangles(test::RasterFixture& f, uint32_t seed) {
  Random random{seed};
  std::vector<TriangleSetup> triangles;
  TriangleVertex fan[4];
  for (int i = 0; i < 60; ++i) {
    TriangleSetup setup = f.Setup(kTextured);
    for (int k = 0; k < 3; ++k) {
      TriangleVertex& vertex = setup.vertex[k];
      vertex.y = random.Between(-30, 330);
      vertex.x = random.Between(-30, 430);
      if (i % 5 == 4) {  // ties: whole and half pixels
        vertex.y = std::round(vertex.y * 2.0f) * 0.5f;
        vertex.x = std::round(vertex.x * 2.0f) * 0.5f;
      }
      vertex.component[0] = random.Between(-300, 300);
      vertex.component[1] = random.Between(-300, 300);
      vertex.component[2] = random.Between(1.0f, 40.0f);
    }
    // Every third triangle shares two vertices with the one before it.
    if (i % 3 != 0) {
      setup.vertex[0] = fan[random.Next() % 3];
      setup.vertex[1] = fan[3];
    }
    if (i % 7 == 6) setup.vertex[2].y = setup.vertex[1].y + 0.01f;       // sliver
    if (i % 11 == 10) setup.vertex[0].y = random.Between(-2e5f, -1e3f);  // far above
    for (int k = 0; k < 3; ++k) fan[k] = setup.vertex[k];
    fan[3] = setup.vertex[2];
    triangles.push_back(setup);
  }
  return triangles;
}

struct Result {
  std::vector<uint32_t> frame, depth;
  bool replaced = false;
};

// The textured triangles, then the depth either from their logged spans or
// from drawing them again depth-only.
Result Draw(uint32_t seed, bool vector, bool from_log, uint32_t room = 60 * test::kHeight) {
  test::RasterFixture f;
  Random random{seed * 31u};
  for (uint32_t& p : f.frame) p = random.Next();
  for (uint32_t& t : f.texture) t = random.Next();
  raster_vector_kernels = vector;
  const std::vector<TriangleSetup> triangles = RandomTriangles(f, seed);
  DepthSpanLog log;
  log.Reserve(room, test::kHeight);
  Result result;
  for (TriangleSetup setup : triangles) {
    EXPECT_TRUE(RasteriseTriangle(setup, from_log ? &log : nullptr));
  }
  if (from_log) result.replaced = OverwriteSharedDepth(log);
  if (!result.replaced) {
    for (TriangleSetup setup : triangles) {
      setup.flags = kDepthOnly;
      for (TriangleVertex& vertex : setup.vertex) vertex.component[0] = vertex.component[2];
      RasteriseTriangle(setup);
    }
  }
  raster_vector_kernels = true;
  result.frame = f.frame;
  result.depth = f.depth;
  return result;
}

TEST(DepthSpans, StandInForTheDepthOnlyPass) {
  for (uint32_t seed = 1; seed <= 6; ++seed) {
    for (bool vector : {false, true}) {
      const Result drawn = Draw(seed, vector, false);
      const Result logged = Draw(seed, vector, true);
      EXPECT_TRUE(logged.replaced) << "seed " << seed;
      EXPECT_TRUE(drawn.frame == logged.frame) << "seed " << seed << ", vector " << vector;
      EXPECT_TRUE(drawn.depth == logged.depth) << "seed " << seed << ", vector " << vector;
      // The triangles overlap: the depth-only pass changes what the depth
      // test left, so the check is not empty.
      const Result textured_only = [&] {
        test::RasterFixture f;
        std::vector<TriangleSetup> triangles = RandomTriangles(f, seed);
        raster_vector_kernels = vector;
        for (TriangleSetup& setup : triangles) RasteriseTriangle(setup);
        raster_vector_kernels = true;
        return Result{f.frame, f.depth};
      }();
      EXPECT_FALSE(textured_only.depth == drawn.depth) << "seed " << seed;
    }
  }
}

TEST(DepthSpans, AFullLogLeavesTheDepthToTheDepthOnlyPass) {
  const Result drawn = Draw(2, true, false);
  const Result logged = Draw(2, true, true, 50);
  EXPECT_FALSE(logged.replaced);
  EXPECT_TRUE(drawn.depth == logged.depth);
}

TEST(DepthSpans, OnlyTrianglesWithDepthAreLogged) {
  test::RasterFixture f;
  TriangleSetup setup = f.Setup(0x101);
  test::Place(setup, {{10, 10}, {40, 20}, {20, 60}});
  DepthSpanLog log;
  log.Reserve(100, test::kHeight);
  EXPECT_TRUE(RasteriseTriangle(setup, &log));
  EXPECT_EQ(log.count, 0u);
  setup.texture = nullptr;  // an input the filler needs is missing
  EXPECT_FALSE(RasteriseTriangle(setup, &log));
}

}  // namespace
}  // namespace engine3d
