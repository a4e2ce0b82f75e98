// Radius, bounding box, normals and the splitting of points between Surfaces.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "engine3d/mesh_preparation.h"
#include "mesh_fixture.h"

namespace engine3d {
namespace {

using testing::BuildMesh;
using testing::PolygonSpec;

// Each component must lie within 1e-6, so expected values that are exact in float, such as the box
// corners and unit normals, are compared almost exactly.
void ExpectVector(const Vector3& v, float x, float y, float z) {
  EXPECT_NEAR(v.x, x, 1e-6f);
  EXPECT_NEAR(v.y, y, 1e-6f);
  EXPECT_NEAR(v.z, z, 1e-6f);
}

// An empty mesh's radius is reset to 0 even from 5, while its box keeps its start values: the
// minimum at 10000 and the maximum at -10000, so the box is inverted.
TEST(BoundingData, EmptyMeshKeepsTheStartValues) {
  Scene scene;
  ASSERT_TRUE(CreateScene(scene, 2, nullptr));
  SceneObject* mesh = BuildMesh(scene, {}, {});
  mesh->radius = 5.0f;
  ComputeRadius(*mesh);
  ComputeBoundingBox(*mesh);
  EXPECT_EQ(mesh->radius, 0.0f);
  ExpectVector(mesh->box_minimum, 10000, 10000, 10000);
  ExpectVector(mesh->box_maximum, -10000, -10000, -10000);

  SceneObject* light = AddObject(scene, "lamp", kLight);
  light->radius = 3.0f;
  ComputeRadius(*light);  // not a mesh: left alone
  EXPECT_EQ(light->radius, 3.0f);
}

TEST(BoundingData, RadiusAndBoxOfThePoints) {
  Scene scene;
  ASSERT_TRUE(CreateScene(scene, 1, nullptr));
  // The radius is the largest distance from the origin among the points: sqrt(0 + 25 + 1) = 5.099
  // beats |(-4, 0, 3)| = 5 and |(1, -2, 2)| = 3.
  SceneObject* mesh = BuildMesh(scene, {{1, -2, 2}, {-4, 0, 3}, {0, 5, -1}}, {});
  ComputeRadius(*mesh);
  ComputeBoundingBox(*mesh);
  EXPECT_FLOAT_EQ(mesh->radius, 5.09901951f);  // |(0, 5, -1)|
  ExpectVector(mesh->box_minimum, -4, -2, -1);
  ExpectVector(mesh->box_maximum, 1, 5, 3);
}

TEST(Normals, TwoTrianglesSharingAnEdge) {
  // A square folded along its diagonal 0-2: one half in z = 0, the other
  // tilted up; the shared points get the normalised sum of both normals.
  Scene scene;
  ASSERT_TRUE(CreateScene(scene, 1, nullptr));
  SceneObject* mesh = BuildMesh(scene, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 1}},
                                {{0, 1, 2}, {0, 2, 3}});
  // Triangle 0 gives (1, 0, 0) x (1, 1, 0) = (0, 0, 1). Triangle 1 gives (1, 1, 0) x (0, 1, 1) =
  // (1, -1, 1), which normalises to r3 in each component.
  ComputeNormals(*mesh);
  // (p1 - p0) x (p2 - p0) for each triangle.
  ExpectVector(mesh->polygon_normals[0], 0, 0, 1);
  const float r3 = 1.0f / std::sqrt(3.0f);
  ExpectVector(mesh->polygon_normals[1], r3, -r3, r3);
  // Point 1 is used only by triangle 0 and point 3 only by triangle 1, so each takes that one
  // triangle's normal unchanged.
  ExpectVector(mesh->point_normals[1], 0, 0, 1);
  ExpectVector(mesh->point_normals[3], r3, -r3, r3);
  Vector3 shared = Sum({0, 0, 1}, {r3, -r3, r3});
  Normalise(shared);
  ExpectVector(mesh->point_normals[0], shared.x, shared.y, shared.z);
  ExpectVector(mesh->point_normals[2], shared.x, shared.y, shared.z);
}

TEST(Normals, UnusedPointsLinesAndDegenerateTriangles) {
  Scene scene;
  ASSERT_TRUE(CreateScene(scene, 1, nullptr));
  SceneObject* mesh = BuildMesh(
      scene, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {5, 5, 5}, {0, 1, 0}},
      {{0, 1, 2},               // no area: all three on one line
       {3, 4, kNoPoint},        // a line
       {4, kNoPoint, kNoPoint}, // a single point
       {0, 1, 99}});            // an index past the points is not followed
  // A marker value, so the check below shows that a line's normal is never written.
  mesh->polygon_normals[1] = {7, 7, 7};
  ComputeNormals(*mesh);
  ExpectVector(mesh->polygon_normals[0], 0, 0, 0);
  ExpectVector(mesh->polygon_normals[1], 7, 7, 7);  // lines get none
  // Every point is expected to end with (0, 0, 1), including points 0 and 1, whose only
  // area-bearing users have a zero normal; that is the value a point gets when its summed normal
  // is zero.
  for (uint32_t k = 0; k < 5; ++k) {
    ExpectVector(mesh->point_normals[k], 0, 0, 1);
  }
}

// The splitting exactly as described: collect the users of each point anew,
// in Polygon order, for every point including the appended ones.
void SplitLiterally(std::vector<Point>& points, std::vector<PolygonSpec>& polygons,
                    uint32_t capacity) {
  // points.size() is read on every pass, so copies appended during the walk are visited as points
  // in their own right.
  for (size_t k = 0; k < points.size(); ++k) {
    for (;;) {
      // The users are collected again each round, because the previous round moved one Polygon off
      // this point.
      std::vector<size_t> users;
      for (size_t n = 0; n < polygons.size(); ++n) {
        const PolygonSpec& p = polygons[n];
        if (p.i0 == k || p.i1 == k || p.i2 == k) users.push_back(n);
      }
      if (users.empty()) {
        points[k].surface = 0;
        break;
      }
      // A point takes the surface of the last Polygon that uses it.
      points[k].surface = polygons[users.back()].surface;
      // j stops at the end of the leading run of users that share a surface; if the run covers
      // every user, nothing needs splitting.
      size_t j = 0;
      while (j + 1 < users.size() &&
             polygons[users[j]].surface == polygons[users[j + 1]].surface) {
        ++j;
      }
      // A point is also left shared once the point count reaches capacity, keeping the last user's
      // surface.
      if (j + 1 >= users.size() || points.size() >= capacity) break;
      // Only the Polygon ending the leading run moves to the copy, one per round. With surfaces a,
      // b, a, point 0 gives copy 4 to Polygon 0, then copy 5 to Polygon 1, and keeps Polygon 2.
      PolygonSpec& p = polygons[users[j]];
      const uint32_t copy = uint32_t(points.size());
      Point point = points[k];
      point.surface = p.surface;
      points.push_back(point);
      // Every corner equal to k is redirected, so a Polygon naming k twice moves off it
      // completely.
      for (uint32_t* index : {&p.i0, &p.i1, &p.i2}) {
        if (*index == k) *index = copy;
      }
    }
  }
}

// Two surfaces, traced: point 0 has users 0 (surface 0) and 1 (surface 1), so Polygon 0 gets copy
// 4 and point 0 keeps surface 1. Point 2 does the same with copy 5. Points 1 and 3 each have one
// user, giving surfaces {1, 0, 1, 1, 0, 0}.
TEST(SplitPoints, CasesOfSharedPoints) {
  struct Case {
    const char* what;
    std::vector<PolygonSpec> polygons;
    uint32_t spare;
    uint32_t points_after;
    std::vector<PolygonSpec> polygons_after;
    std::vector<uint16_t> surfaces_after;
  } cases[] = {
      {"one surface: nothing added", {{0, 1, 2, 3}, {0, 2, 3, 3}}, 4, 4,
       {{0, 1, 2, 3}, {0, 2, 3, 3}}, {3, 3, 3, 3}},
      {"two surfaces: the first triangle takes the copies", {{0, 1, 2, 0}, {0, 2, 3, 1}}, 4, 6,
       {{4, 1, 5, 0}, {0, 2, 3, 1}}, {1, 0, 1, 1, 0, 0}},
      {"no room: shared points stay shared", {{0, 1, 2, 0}, {0, 2, 3, 1}}, 0, 4,
       {{0, 1, 2, 0}, {0, 2, 3, 1}}, {1, 0, 1, 1}},
      {"room for one copy", {{0, 1, 2, 0}, {0, 2, 3, 1}}, 1, 5,
       {{4, 1, 2, 0}, {0, 2, 3, 1}}, {1, 0, 1, 1, 0}},
      {"a point no polygon uses gets surface 0", {{0, 1, 2, 5}}, 0, 4,
       {{0, 1, 2, 5}}, {5, 5, 5, 0}},
      {"surfaces a, b, a: four copies",
       {{0, 1, 2, 0}, {0, 2, 3, 1}, {0, 3, 1, 0}}, 4, 8,
       {{4, 1, 6, 0}, {5, 2, 7, 1}, {0, 3, 1, 0}}, {0, 0, 1, 0, 0, 1, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scene scene;
    ASSERT_TRUE(CreateScene(scene, 1, nullptr));
    SceneObject* mesh = AddObject(scene, "m", kMesh);
    // A capacity of 4 + spare limits the copies. With spare 1, point 0 takes copy 4 and point 2
    // stays shared with surface 1.
    ASSERT_TRUE(ReservePoints(*mesh, 4 + c.spare));
    ASSERT_TRUE(ReservePolygons(*mesh, uint32_t(c.polygons.size())));
    // The start surface 9 appears in no expected list, so every point's surface must be rewritten.
    const Point square[4] = {{0, 0, 0, 0, 9}, {1, 0, 0, 0, 9}, {1, 1, 0, 0, 9}, {0, 1, 0, 0, 9}};
    for (const Point& p : square) {
      mesh->rest_points[mesh->point_count] = p;
      mesh->points[mesh->point_count++] = p;
    }
    for (const PolygonSpec& p : c.polygons) {
      mesh->polygons[mesh->polygon_count++] = {{p.i0, p.i1, p.i2}, 0, p.surface};
    }
    SplitPointsBySurface(*mesh);
    ASSERT_EQ(mesh->point_count, c.points_after);
    for (size_t n = 0; n < c.polygons_after.size(); ++n) {
      const Polygon& got = mesh->polygons[n];
      const PolygonSpec& want = c.polygons_after[n];
      EXPECT_EQ(got.points[0], want.i0) << n;
      EXPECT_EQ(got.points[1], want.i1) << n;
      EXPECT_EQ(got.points[2], want.i2) << n;
      const uint32_t before[3] = {c.polygons[n].i0, c.polygons[n].i1, c.polygons[n].i2};
      for (int j = 0; j < 3; ++j) {  // every vertex keeps its position
        EXPECT_EQ(mesh->points[got.points[j]].x, square[before[j]].x);
        EXPECT_EQ(mesh->points[got.points[j]].y, square[before[j]].y);
      }
    }
    for (uint32_t k = 0; k < mesh->point_count; ++k) {
      EXPECT_EQ(mesh->points[k].surface, c.surfaces_after[k]) << k;
    }
  }
}

TEST(SplitPoints, MatchesTheLiteralAlgorithmOnRandomMeshes) {
  std::mt19937 random(12);
  for (int round = 0; round < 200; ++round) {
    const uint32_t point_count = 3 + random() % 12;
    const uint32_t polygon_count = 1 + random() % 16;
    // The capacity runs from the point count up to 19 more, so some rounds run out of room partway
    // through the splitting.
    const uint32_t capacity = point_count + random() % 20;
    std::vector<Point> points;
    for (uint32_t k = 0; k < point_count; ++k) {
      // Each point has distinct x and y values, so a copy can be matched to its source by
      // position.
      points.push_back({float(k), float(k * 2), float(round), 0, 0});
    }
    std::vector<PolygonSpec> polygons;
    for (uint32_t n = 0; n < polygon_count; ++n) {
      auto any_point = [&] { return uint32_t(random() % point_count); };
      PolygonSpec p{any_point(), any_point(), any_point(), uint16_t(random() % 3)};
      if (random() % 8 == 0) p.i2 = kNoPoint;  // some lines
      polygons.push_back(p);
    }

    Scene scene;
    ASSERT_TRUE(CreateScene(scene, 1, nullptr));
    SceneObject* mesh = AddObject(scene, "m", kMesh);
    ASSERT_TRUE(ReservePoints(*mesh, capacity));
    ASSERT_TRUE(ReservePolygons(*mesh, polygon_count));
    for (const Point& p : points) {
      mesh->rest_points[mesh->point_count] = p;
      mesh->points[mesh->point_count++] = p;
    }
    for (const PolygonSpec& p : polygons) {
      mesh->polygons[mesh->polygon_count++] = {{p.i0, p.i1, p.i2}, 0, p.surface};
    }
    SplitPointsBySurface(*mesh);
    SplitLiterally(points, polygons, capacity);

    ASSERT_EQ(mesh->point_count, points.size()) << round;
    for (uint32_t k = 0; k < mesh->point_count; ++k) {
      EXPECT_EQ(mesh->points[k].surface, points[k].surface) << round << " " << k;
      EXPECT_EQ(mesh->points[k].x, points[k].x);
      // Copies must carry the source's rest position as well as its current one.
      EXPECT_EQ(mesh->rest_points[k].y, points[k].y);
    }
    for (uint32_t n = 0; n < polygon_count; ++n) {
      EXPECT_EQ(mesh->polygons[n].points[0], polygons[n].i0) << round << " " << n;
      EXPECT_EQ(mesh->polygons[n].points[1], polygons[n].i1);
      EXPECT_EQ(mesh->polygons[n].points[2], polygons[n].i2);
    }
  }
}

}  // namespace
}  // namespace engine3d
