// The metaballs' mesh: blob paths, the marching-cubes tables, the cases that
// emit triangles, the whole mesh of a frame and its limits.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "effects/blob_mesh.h"
#include "effects/marching_tables.h"

namespace effects {
namespace {

TEST(BlobPaths, CentresAtTimeZero) {
  const auto blobs = PlaceBlobs(0.0f);
  EXPECT_FLOAT_EQ(blobs[0].x, 6.4f);
  EXPECT_FLOAT_EQ(blobs[0].y, 10.0f);
  EXPECT_FLOAT_EQ(blobs[0].z, 10.0f);
  EXPECT_FLOAT_EQ(blobs[1].x, 10.0f);
  EXPECT_FLOAT_EQ(blobs[1].y, float(10.0 + 4.05 * std::sin(0.2)));
  EXPECT_FLOAT_EQ(blobs[1].z, 10.0f);
  EXPECT_FLOAT_EQ(blobs[2].x, 6.85f);
  EXPECT_FLOAT_EQ(blobs[2].y, 10.0f);
  EXPECT_FLOAT_EQ(blobs[2].z, 10.0f);
  EXPECT_FLOAT_EQ(blobs[0].divisor, 0.17f);
  EXPECT_FLOAT_EQ(blobs[1].divisor, 0.13f);
  EXPECT_FLOAT_EQ(blobs[2].divisor, 0.21f);
}

// The edge table follows from the corner numbering: an edge is crossed when
// exactly one of its two corners is below.
TEST(MarchingTables, EdgeTableMatchesTheCornerNumbering) {
  for (int cube_case = 0; cube_case < 256; ++cube_case) {
    uint16_t derived = 0;
    for (int e = 0; e < 12; ++e) {
      const bool a = (cube_case >> kMarchingEdgeCorners[e][0]) & 1;
      const bool b = (cube_case >> kMarchingEdgeCorners[e][1]) & 1;
      if (a != b) derived |= uint16_t(1u << e);
    }
    EXPECT_EQ(kMarchingEdgeTable[cube_case], derived) << "case " << cube_case;
  }
  EXPECT_EQ(kMarchingEdgeTable[1], 0x109);
}

// Every triangle uses only crossed edges, whole triples end with -1, and
// each crossed edge is used by some triangle.
TEST(MarchingTables, TrianglesUseExactlyTheCrossedEdges) {
  for (int cube_case = 0; cube_case < 256; ++cube_case) {
    const int8_t* list = kMarchingTriangleTable[cube_case];
    int n = 0;
    uint16_t used = 0;
    while (n < 16 && list[n] >= 0) used |= uint16_t(1u << list[n++]);
    ASSERT_LT(n, 16) << "case " << cube_case;
    EXPECT_EQ(n % 3, 0) << "case " << cube_case;
    EXPECT_EQ(used, kMarchingEdgeTable[cube_case]) << "case " << cube_case;
  }
  EXPECT_EQ(kMarchingTriangleTable[1][0], 0);
  EXPECT_EQ(kMarchingTriangleTable[1][1], 8);
  EXPECT_EQ(kMarchingTriangleTable[1][2], 3);
  EXPECT_EQ(kMarchingTriangleTable[1][3], -1);
}

// Room for a mesh built in a test.
struct MeshStore {
  explicit MeshStore(uint32_t points = 3000, uint32_t triangles = 3000)
      : point(points), normal(points), triangle(triangles) {
    out.points = point.data();
    out.normals = normal.data();
    out.point_capacity = points;
    out.triangles = triangle.data();
    out.triangle_capacity = triangles;
  }
  std::vector<engine3d::Point> point;
  std::vector<engine3d::Vector3> normal;
  std::vector<MeshTriangle> triangle;
  BlobMeshOutput out;
};

TEST(MarchingCases, TrianglesPerCase) {
  const uint32_t vertices[12] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  struct Case {
    int cube_case;
    uint32_t triangles;
  };
  for (const Case c : {Case{0, 0}, Case{255, 0}, Case{1, 1}, Case{85, 4}, Case{170, 4}}) {
    MeshStore store;
    EmitCase(uint8_t(c.cube_case), vertices, store.out);
    EXPECT_EQ(store.out.triangle_count, c.triangles) << "case " << c.cube_case;
  }
}

TEST(MarchingCases, PointsRunInReversedTableOrder) {
  const uint32_t vertices[12] = {100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111};
  MeshStore store;
  EmitCase(1, vertices, store.out);  // edges 0, 8, 3
  ASSERT_EQ(store.out.triangle_count, 1u);
  EXPECT_EQ(store.triangle[0].point[0], 103u);
  EXPECT_EQ(store.triangle[0].point[1], 108u);
  EXPECT_EQ(store.triangle[0].point[2], 100u);
}

TEST(MarchingCases, AMissingVertexDropsItsTrianglesOnly) {
  uint32_t vertices[12] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  vertices[1] = kNoVertex;  // case 85: (1, 2, 5), (5, 2, 6), (3, 0, 4), (3, 4, 7)
  MeshStore store;
  EmitCase(85, vertices, store.out);
  ASSERT_EQ(store.out.triangle_count, 3u);
  EXPECT_EQ(store.triangle[0].point[0], 6u);
}

// A grid position's corner code and vertices: one blob in the middle makes
// the centre above the level and the corner (0, 0, 0) below it.
TEST(BlobMesh, CornerCodesAndVerticesOnTheCrossedEdges) {
  const Blob blob{10.0f, 10.0f, 10.0f, 0.1f, 1.0f};  // level 0.9101 at d ~ 3.3
  auto field = std::make_unique<BlobField>();
  auto grid = std::make_unique<EdgeVertexGrid>();
  MeshStore store;
  BuildBlobMesh({&blob, 1}, *field, *grid, store.out);

  EXPECT_EQ(grid->At(0, 0, 0).code,
            kCornerHere | kCornerPlusX | kCornerPlusY | kCornerPlusZ);
  EXPECT_EQ(grid->At(0, 0, 0).vertex[0], kNoVertex);
  EXPECT_EQ(grid->At(10, 10, 10).code, 0);

  // The +x edge from (6, 10, 10) (d = 4, below) to (7, 10, 10) (d = 3, above);
  // the +y and +z neighbours (d^2 = 17) are below too.
  const EdgeVertices& cell = grid->At(6, 10, 10);
  EXPECT_EQ(cell.code, kCornerHere | kCornerPlusY | kCornerPlusZ);
  ASSERT_NE(cell.vertex[0], kNoVertex);
  EXPECT_EQ(cell.vertex[1], kNoVertex);
  const engine3d::Point& p = store.point[cell.vertex[0]];
  const float f0 = 1.0f / (16.0f * 0.1f);
  const float f1 = 1.0f / (9.0f * 0.1f);
  const float r = (kIsoLevel - f0) / (f1 - f0);
  EXPECT_NEAR(p.x, (6.0f + r - 10.0f) * 10.0f, 1e-4f);
  EXPECT_FLOAT_EQ(p.y, 0.0f);
  EXPECT_FLOAT_EQ(p.z, 0.0f);
  // With one blob the normal is 4 (centre - p) / d^2, towards the blob.
  const engine3d::Vector3& n = store.normal[cell.vertex[0]];
  const float d = 4.0f - r;
  EXPECT_NEAR(n.x, 4.0f / d, 1e-4f);
  EXPECT_NEAR(n.y, 0.0f, 1e-6f);

  // A closed surface: every edge of the mesh is shared by two triangles.
  EXPECT_GT(store.out.triangle_count, 0u);
  std::vector<int> uses(size_t(store.out.point_count) * store.out.point_count, 0);
  for (uint32_t k = 0; k < store.out.triangle_count; ++k) {
    const auto& t = store.triangle[k].point;
    for (int e = 0; e < 3; ++e) {
      const uint32_t a = std::min(t[e], t[(e + 1) % 3]);
      const uint32_t b = std::max(t[e], t[(e + 1) % 3]);
      ++uses[size_t(a) * store.out.point_count + b];
    }
  }
  for (int count : uses) EXPECT_TRUE(count == 0 || count == 2);
}

TEST(BlobMesh, AFrameStaysWellWithinItsRoomAndTheLimitsHold) {
  auto field = std::make_unique<BlobField>();
  auto grid = std::make_unique<EdgeVertexGrid>();
  MeshStore store;
  for (float t = 0.0f; t < 3000.0f; t += 97.0f) {
    const auto blobs = PlaceBlobs(t);
    BuildBlobMesh(blobs, *field, *grid, store.out);
    EXPECT_GT(store.out.point_count, 100u) << t;
    EXPECT_LT(store.out.point_count, 3000u) << t;
    EXPECT_LT(store.out.triangle_count, 3000u) << t;
  }

  // Too little room: the builder stops adding and every triangle it kept
  // refers to points that exist.
  MeshStore small(200, 150);
  const auto blobs = PlaceBlobs(0.0f);
  BuildBlobMesh(blobs, *field, *grid, small.out);
  EXPECT_EQ(small.out.point_count, 200u);
  EXPECT_LE(small.out.triangle_count, 150u);
  EXPECT_GT(small.out.triangle_count, 0u);
  for (uint32_t k = 0; k < small.out.triangle_count; ++k) {
    for (uint32_t index : small.triangle[k].point) EXPECT_LT(index, 200u);
  }
}

}  // namespace
}  // namespace effects
