// Culling by the box corners, clipping against one plane, and texture
// coordinates.
#include <gtest/gtest.h>

#include <cmath>

#include "engine3d/clipping.h"
#include "engine3d/texture_coordinates.h"
#include "mesh_fixture.h"
#include "render_fixture.h"

namespace engine3d {
namespace {

using testing::World;

// The near plane sits a hair in front of the camera and faces +z. In the cases below, a point
// counts as inside only when its z is above 0.000001. A point exactly at that z is outside.
const Plane kNear{{0, 0, 0.000001f}, {0, 0, 1}};

// A mesh whose view points are given directly, with `spare` room.
struct ViewMesh {
  World world;
  SceneObject* mesh;
  // Each point is written to both points and view_points, so clipping reads it as already in view
  // space. Texture u and v are x and z times 10. The first colour byte is 200 in front of z = 0
  // and 100 behind it, so interpolated values can be checked. spare adds room for new points and
  // polygons beyond the given ones.
  ViewMesh(std::initializer_list<Vector3> points, std::initializer_list<testing::PolygonSpec> polygons,
           uint32_t spare = 16) {
    mesh = AddObject(world.scene, "m", kMesh);
    ReservePoints(*mesh, uint32_t(points.size()) + spare);
    ReservePolygons(*mesh, uint32_t(polygons.size()) + spare);
    for (const Vector3& p : points) {
      const uint32_t i = mesh->point_count++;
      mesh->view_points[i] = mesh->points[i] = {p.x, p.y, p.z, 0, 0};
      mesh->texture_coordinates[i] = {p.x * 10, p.z * 10, 0, 0};
      mesh->point_colours[i].final_colour[0] = uint8_t(p.z > 0 ? 200 : 100);
    }
    for (const auto& p : polygons) {
      mesh->polygons[mesh->polygon_count++] = {{p.i0, p.i1, p.i2}, 0, p.surface};
    }
    // Clipping appends its new points and polygons past the working counts. The tests compare
    // these counts against the number the mesh started with.
    mesh->working_point_count = mesh->point_count;
    mesh->working_polygon_count = mesh->polygon_count;
  }
  const Point& view(uint32_t i) const { return mesh->view_points[i]; }
  const Polygon& polygon(uint32_t n) const { return mesh->polygons[n]; }
};

TEST(ClipAgainstPlane, TrianglesAgainstTheNearPlane) {
  struct Case {
    const char* what;
    Vector3 a, b, c;
    uint32_t new_points, new_polygons;
    bool hidden;
  } cases[] = {
      {"wholly in front", {0, 0, 1}, {1, 0, 1}, {0, 1, 2}, 0, 0, false},
      {"wholly behind", {0, 0, -1}, {1, 0, -1}, {0, 1, -2}, 0, 0, true},
      {"one point behind: two triangles", {0, 0, -1}, {1, 0, 1}, {0, 1, 3}, 2, 2, true},
      {"two points behind: one smaller triangle", {0, 0, -1}, {1, 0, -1}, {0, 1, 3}, 2, 1, true},
      {"a point on the plane counts as outside", {0, 0, 0.000001f}, {1, 0, 1}, {0, 1, 1}, 2, 2,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The polygon spec {0, 1, 2} uses the fixture's default surface.
    ViewMesh m({c.a, c.b, c.c}, {{0, 1, 2}});
    ClipAgainstPlane(*m.mesh, kNear, 1);
    EXPECT_EQ(m.mesh->working_point_count, 3 + c.new_points);
    EXPECT_EQ(m.mesh->working_polygon_count, 1 + c.new_polygons);
    // Any point outside marks the original polygon hidden, because its pieces take its place. In
    // the wholly-behind case it is hidden with no pieces at all.
    EXPECT_EQ(m.polygon(0).flags != 0, c.hidden);
    // New points are appended from index 3, right after the triangle's own points.
    for (uint32_t i = 3; i < m.mesh->working_point_count; ++i) {
      EXPECT_NEAR(m.view(i).z, 0.000001f, 1e-6f);  // new points lie on the plane
      EXPECT_EQ(m.view(i).flags, 0);
    }
    // Appended polygons start at index 1. They must be visible and use only points that are inside
    // or newly made on the plane.
    for (uint32_t n = 1; n < m.mesh->working_polygon_count; ++n) {
      EXPECT_EQ(m.polygon(n).flags, 0);
      for (uint32_t k : m.polygon(n).points) {
        EXPECT_EQ(m.view(k).flags, 0);  // only inside or new points
      }
    }
  }
}

TEST(ClipAgainstPlane, OnePointOutsideKeepsTheWindingAndInterpolates) {
  // O = point 0 behind; before = 2, after = 1: (before, A, after) and
  // (after, A, B) with A on 2-0 and B on 1-0.
  ViewMesh m({{0, 0, -1}, {2, 0, 1}, {0, 2, 1}}, {{0, 1, 2, 7}});
  // The fourth value, 7, in the polygon spec is the surface. The test checks that the pieces carry
  // it.
  ClipAgainstPlane(*m.mesh, kNear, 1);
  ASSERT_EQ(m.mesh->working_polygon_count, 3u);
  // Piece 1 is (before 2, A 3, after 1) and piece 2 is (after 1, A 3, B 4). This keeps the
  // original winding.
  EXPECT_EQ(m.polygon(1).points[0], 2u);
  EXPECT_EQ(m.polygon(1).points[1], 3u);
  EXPECT_EQ(m.polygon(1).points[2], 1u);
  EXPECT_EQ(m.polygon(2).points[0], 1u);
  EXPECT_EQ(m.polygon(2).points[1], 3u);
  EXPECT_EQ(m.polygon(2).points[2], 4u);
  EXPECT_EQ(m.polygon(1).surface, 7);
  // A is half-way from (0, 2, 1) to (0, 0, -1): texture and colour too.
  EXPECT_NEAR(m.view(3).y, 1.0f, 1e-5f);
  // A lies half-way between point 2 and point 0. Its v blends 10 and -10 to 0, and its colour
  // blends 200 and 100 to 150.
  EXPECT_NEAR(m.mesh->texture_coordinates[3].v, 0.0f, 1e-4f);
  EXPECT_EQ(m.mesh->point_colours[3].final_colour[0], 150);
}

// A cut between points at opposite infinities has no place along the edge
// (0 / 0): the new point keeps the colour of the point inside, and nothing
// converts a not-a-number to an integer.
TEST(ClipAgainstPlane, ACutBetweenInfinitiesKeepsTheInsideColour) {
  const float inf = INFINITY;
  ViewMesh m({{0, 0, inf}, {1, 0, -inf}, {0, 1, 1}}, {{0, 1, 2}});
  ClipAgainstPlane(*m.mesh, kNear, 1);
  // Points 0 and 2 are inside and both carry colour 200. Point 1 is outside, so two new points are
  // made, and each must take 200.
  ASSERT_EQ(m.mesh->working_point_count, 5u);
  for (uint32_t i = 3; i < 5; ++i) EXPECT_EQ(m.mesh->point_colours[i].final_colour[0], 200) << i;
}

TEST(ClipAgainstPlane, LinesAreShortenedToThePlane) {
  for (bool first_outside : {false, true}) {
    const Vector3 in{1, 1, 3}, out{1, 1, -1};
    // kNoPoint as the third index turns the polygon into a line from point 0 to point 1.
    ViewMesh m({first_outside ? out : in, first_outside ? in : out}, {{0, 1, kNoPoint}});
    ClipAgainstPlane(*m.mesh, kNear, 1);
    ASSERT_EQ(m.mesh->working_polygon_count, 2u);
    EXPECT_NE(m.polygon(0).flags, 0);
    const Polygon& line = m.polygon(1);
    EXPECT_TRUE(line.IsLine());
    EXPECT_EQ(line.points[0], first_outside ? 1u : 0u);  // from the inside end
    EXPECT_EQ(line.points[1], 2u);
    EXPECT_NEAR(m.view(2).z, 0.000001f, 1e-6f);
    // Both ends have x equal to 1, so the cut point must keep x = 1 exactly.
    EXPECT_EQ(m.view(2).x, 1.0f);
  }
}

TEST(ClipAgainstPlane, StopsWhenTheArraysAreFull) {
  // Room for the first cut only (working + needed >= capacity refuses): the
  // second straddling triangle stays hidden and the third is left as it is.
  ViewMesh m({{0, 0, -1}, {1, 0, -1}, {0, 1, 3}, {5, 5, -1}, {6, 5, -1}, {5, 6, 3},
              {9, 9, -1}, {9, 8, 2}, {8, 9, 2}},
             {{0, 1, 2}, {3, 4, 5}, {6, 7, 8}}, 3);
  ClipAgainstPlane(*m.mesh, kNear, 1);
  // The capacity is 12 points and 6 polygons. The first cut needs 2 points and 1 polygon (9 + 2 <
  // 12), reaching 11 and 4. The second needs 2 more points (11 + 2 >= 12), so it is refused and
  // the polygon is only marked hidden.
  EXPECT_EQ(m.mesh->working_point_count, 11u);
  EXPECT_EQ(m.mesh->working_polygon_count, 4u);
  EXPECT_NE(m.polygon(1).flags, 0);
  EXPECT_EQ(m.polygon(2).flags, 0);   // untouched, though it crosses the plane,
  EXPECT_NE(m.view(6).flags, 0);      // and its outside point keeps its bit
}

TEST(Cull, BoxCornersAgainstTheFrustum) {
  struct Case {
    const char* what;
    Vector3 centre;
    float half;
    uint32_t visible, mask;
  } cases[] = {
      {"wholly inside: no clipping", {0, 0, 10}, 1, 1, 0},
      {"across the near plane", {0, 0, 0.5f}, 1, 1, 0x1F},
      {"behind the camera", {0, 0, -5}, 1, 0, 0},
      {"across the left side", {-5, 0, 10}, 1, 1, 0x2},
      {"wholly right of the view", {40, 0, 10}, 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    World world;
    SceneObject* box = world.AddBox(c.centre, c.half, 0);
    // Using the world matrix as model_view tests the corners in world coordinates, as if the
    // camera sat at the origin.
    box->model_view = box->world_matrix;  // the camera sits at the origin
    Cull(*box, *world.scene.clip_planes);
    EXPECT_EQ(box->visible, c.visible);
    EXPECT_EQ(box->visible_copy, c.visible);
    // The mask is only checked for visible boxes.
    if (c.visible) {
      EXPECT_EQ(box->clip_mask, c.mask);
    }
  }
}

TEST(Cull, ACornerOnAPlaneCountsAsInside) {
  World world;
  SceneObject* box = world.AddBox({0, 0, 3}, 1, 0);  // z from 2 to 4
  box->model_view = box->world_matrix;
  ClipPlaneList list{};
  list.count = 1;
  list.planes[0] = {{0, 0, 2}, {0, 0, 1}};
  // The box spans z 2 to 4. Its lowest corners lie exactly on the plane at z 2, so they count as
  // inside and the mask stays 0.
  Cull(*box, list);
  EXPECT_EQ(box->visible, 1u);
  EXPECT_EQ(box->clip_mask, 0u);
  // A plane at z 2.5 cuts the box, so the bit of this one plane (1) is set.
  list.planes[0] = {{0, 0, 2.5f}, {0, 0, 1}};
  Cull(*box, list);
  EXPECT_EQ(box->clip_mask, 1u);
}

TEST(TextureCoordinates, PlanarAxesAndTheirOverrideOrder) {
  struct Case {
    bool x, y, z;
    float u[3], v[3];  // for the points (-1, 0, 0.5), (0, 0.5, 0), (1, -1, -1)
  } cases[] = {
      {false, false, true, {0, 128, 256}, {128, 64, 256}},
      {false, false, false, {0, 128, 256}, {128, 64, 256}},
      {true, false, true, {192, 128, 0}, {128, 64, 256}},
      {true, true, true, {0, 128, 256}, {192, 128, 0}},
  };
  // With size 2, each coordinate is 128 plus 128 times a position (minus for y). The z axis maps u
  // from x and v from y, and no axis set behaves the same way. x with z takes u from z instead.
  // With all three set, u comes from x and v from z.
  for (const Case& c : cases) {
    World world;
    const uint16_t s = world.AddSurface("tex", 255, 255, 255);
    Surface& surface = world.surface(s);
    surface.texture_size = {2, 2, 2};
    surface.texture_axis_x = c.x;
    surface.texture_axis_y = c.y;
    surface.texture_axis_z = c.z;
    SceneObject* mesh = AddObject(world.scene, "m", kMesh);
    ReservePoints(*mesh, 3);
    ReservePolygons(*mesh, 1);
    mesh->points[0] = {-1, 0, 0.5f, 0, s};
    mesh->points[1] = {0, 0.5f, 0, 0, s};
    mesh->points[2] = {1, -1, -1, 0, s};
    mesh->point_count = 3;
    mesh->polygons[0] = {{0, 1, 2}, 0, s};
    mesh->polygon_count = 1;
    ComputeTextureCoordinates(*mesh);
    // Without a reference object the coordinates are marked done. This is why moving point 0 below
    // has no effect on the second call.
    EXPECT_EQ(mesh->texture_coordinates_done, 1u);
    for (int i = 0; i < 3; ++i) {
      EXPECT_FLOAT_EQ(mesh->texture_coordinates[i].u, c.u[i]) << c.x << c.y << c.z << i;
      EXPECT_FLOAT_EQ(mesh->texture_coordinates[i].v, c.v[i]) << c.x << c.y << c.z << i;
    }
    // Done: a second computation changes nothing.
    mesh->points[0].x = 5;
    ComputeTextureCoordinates(*mesh);
    EXPECT_FLOAT_EQ(mesh->texture_coordinates[0].u, c.u[0]);
  }
}

TEST(TextureCoordinates, CylindricalAngle) {
  const double half_pi = 1.570796326794895;
  struct Case {
    double a, c, angle;
  } cases[] = {
      {0, 0, 0},          {1, 0, -half_pi},     {-1, 0, half_pi},
      {1, 1, -half_pi / 2}, {1, -1, half_pi / 2 + 3.14159265358979},
  };
  // The expected angles are -pi/2 for a = 1 alone and 5pi/4, not -3pi/4, for (1, -1). So the
  // result is not confined to the range -pi to pi.
  for (const Case& c : cases) EXPECT_NEAR(MappingAngle(c.a, c.c), c.angle, 1e-12) << c.a << c.c;
}

TEST(TextureCoordinates, AReferenceObjectMovesTheTextureEveryFrame) {
  World world;
  const uint16_t s = world.AddSurface("tex", 255, 255, 255);
  world.surface(s).texture_size = {2, 2, 2};
  world.surface(s).texture_axis_z = 1;
  CopyName(world.surface(s).reference_name, "mover");
  SceneObject* mover = AddObject(world.scene, "mover", kNullObject);
  mover->world_rotation = Matrix4{};
  mover->position.value = {1, 0, 0};
  mover->scale.value = {2, 1, 1};
  SceneObject* mesh = world.AddBox({0, 0, 5}, 1, s);
  ComputeTextureCoordinates(*mesh);
  // With a reference object named, done stays 0, so each call recomputes the coordinates from the
  // object's current position and scale.
  EXPECT_EQ(mesh->texture_coordinates_done, 0u);  // recomputed each frame
  // Point 0 is (-1, -1, -1): x - 1 = -2 over size 2 x 2 = 4 gives 128 - 128.
  EXPECT_FLOAT_EQ(mesh->texture_coordinates[0].u, 0.0f);
  mover->position.value = {-1, 0, 0};
  ComputeTextureCoordinates(*mesh);
  // After the move, point 0 gives -1 - (-1) = 0, which lands in the middle of the texture at u
  // 128.
  EXPECT_FLOAT_EQ(mesh->texture_coordinates[0].u, 128.0f);
}

}  // namespace
}  // namespace engine3d
