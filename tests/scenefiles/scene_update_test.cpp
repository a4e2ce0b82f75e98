// Scene update: parent chains, pivots, the camera set-up, bone weights and
// the skeleton deformation.
#include <gtest/gtest.h>

#include <cmath>

#include "engine3d/scene.h"
#include "scenefiles/scene_update.h"
#include "scenefiles/skeleton.h"

namespace scenefiles {
namespace {

using engine3d::Bone;
using engine3d::Scene;
using engine3d::SceneObject;
using engine3d::Vector3;

// One constant key on each motion channel.
void Place(Scene& scene, SceneObject& o, Vector3 position, Vector3 rotation = {},
           Vector3 scale = {1, 1, 1}) {
  // Each channel gets a one-key array from the scene's pool, so the value holds at every time.
  engine3d::Envelope* envelopes[] = {&o.position, &o.rotation, &o.scale};
  const Vector3 values[] = {position, rotation, scale};
  for (int i = 0; i < 3; ++i) {
    envelopes[i]->keys = scene.pool.AllocateArray<engine3d::EnvelopeKey>(1);
    envelopes[i]->keys[0].value = values[i];
    envelopes[i]->key_count = 1;
  }
}

// The default tolerance is 1e-4. An eps of 0 asks for exact equality.
void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

struct SceneFixture : ::testing::Test {
  Scene scene;
  // Capacity 8 covers the most objects any test here adds.
  void SetUp() override { ASSERT_TRUE(engine3d::CreateScene(scene, 8, nullptr)); }
  SceneObject& Add(const char* name, engine3d::ObjectKind kind = engine3d::kNullObject) {
    return *engine3d::AddObject(scene, name, kind);
  }
  // A mesh with the given points and no polygons.
  SceneObject& Mesh(std::initializer_list<Vector3> points) {
    SceneObject& m = Add("mesh", engine3d::kMesh);
    // Room for two polygons lets the mirror test write polygons[0] and [1]; point_count advances
    // as the points are copied.
    EXPECT_TRUE(engine3d::ReservePoints(m, uint32_t(points.size())));
    EXPECT_TRUE(engine3d::ReservePolygons(m, 2));
    for (const Vector3& p : points) {
      m.points[m.point_count++] = {p.x, p.y, p.z, 0, 0};
    }
    // The mesh gets an identity motion: the origin, no rotation, unit scale.
    Place(scene, m, {0, 0, 0});
    return m;
  }
  Bone& AddBoneTo(SceneObject& mesh, Vector3 rest_position, float rest_length = 1.0f,
                  bool active = true) {
    // The skeleton is created with the first bone, so later bones join the same one.
    if (mesh.skeleton == nullptr) CreateSkeleton(mesh);
    Bone& b = *AddBone(*mesh.skeleton);
    b.rest_position = rest_position;
    b.rest_length = rest_length;
    b.active = active ? 1 : 0;
    // The bone's motion starts at its rest position, so updating before any other Place leaves the
    // bone at rest.
    Place(scene, b.object, rest_position);
    return b;
  }
};

using SceneUpdate = SceneFixture;

TEST_F(SceneUpdate, ChildOfARotatedParentMovesOnACircle) {
  SceneObject& parent = Add("parent");
  SceneObject& child = Add("child");
  // The child names its parent by the parent's index in the object table.
  child.parent_index = int32_t(parent.own_index);
  Place(scene, child, {5, 0, 0});
  for (float heading : {0.0f, 90.0f, 180.0f, 45.0f}) {
    SCOPED_TRACE(heading);
    Place(scene, parent, {10, 0, 0}, {0, -heading, 0});
    UpdateScene(scene, -1, nullptr);
    const Vector3 d = engine3d::Difference(child.world_position, parent.world_position);
    // The child's offset (5, 0, 0) is turned but not stretched, so it stays 5 from the parent and
    // in the y = 0 plane.
    EXPECT_NEAR(engine3d::Length(d), 5.0f, 1e-4);
    EXPECT_NEAR(d.y, 0.0f, 1e-4);
    // The child's rotation is the parent's: its x axis is where d points.
    Vector3 axis{1, 0, 0};
    engine3d::TransformPoint(axis, child.world_rotation);
    ExpectNear(axis, {d.x / 5, d.y / 5, d.z / 5});
    // view_origin must equal world_position exactly after the update.
    ExpectNear(child.view_origin, child.world_position, 0);
  }
  Place(scene, parent, {10, 0, 0}, {0, 90, 0});
  UpdateScene(scene, -1, nullptr);
  // Rotation y 90 is heading -90: the offset (5, 0, 0) becomes (0, 0, 5), so the child sits at
  // (10, 0, 5).
  ExpectNear(child.world_position, {10, 0, 5});
}

TEST_F(SceneUpdate, PivotPointLandsOnThePosition) {
  SceneObject& o = Add("o");
  // With pivot (1, 0, 0), the world matrix must carry the pivot point, not the origin, onto the
  // position, whatever the rotation.
  o.pivot = {1, 0, 0};
  for (Vector3 rotation : {Vector3{0, 0, 0}, Vector3{30, -60, 10}, Vector3{90, 45, 180}}) {
    Place(scene, o, {3, -4, 7}, rotation);
    UpdateScene(scene, -1, nullptr);
    Vector3 p{1, 0, 0};
    engine3d::TransformPoint(p, o.world_matrix);
    ExpectNear(p, {3, -4, 7});
  }
}

TEST_F(SceneUpdate, ParentLoopsAndMissingParentsAreLeftOut) {
  SceneObject& a = Add("a");
  SceneObject& b = Add("b");
  SceneObject& self = Add("self");
  SceneObject& orphan = Add("orphan");
  // These parent indexes loop or point at no object. UpdateScene is expected to return and to skip
  // all four objects.
  a.parent_index = 2;
  b.parent_index = 1;
  self.parent_index = 3;
  orphan.parent_index = 7;
  for (SceneObject* o : {&a, &b, &self, &orphan}) Place(scene, *o, {1, 2, 3});
  UpdateScene(scene, -1, nullptr);  // returns: nothing loops
  for (SceneObject* o : {&a, &b, &self, &orphan}) {
    // Each object was placed at (1, 2, 3), so a world x of 0 shows that none was computed.
    EXPECT_EQ(o->world_position.x, 0.0f) << o->name << " was never updated";
  }
}

TEST_F(SceneUpdate, CameraSetUpGivesZoomFocalLengthAndPlanes) {
  SceneObject& camera = Add("kamer001", engine3d::kCamera);
  scene.camera = &camera;
  Place(scene, camera, {0, 0, 0});
  camera.zoom.keys = scene.pool.AllocateArray<engine3d::EnvelopeKey>(1);
  camera.zoom.keys[0].value = {3.2f, 0, 0};
  camera.zoom.key_count = 1;
  scene.viewport_width = 400;
  scene.viewport_height = 300;
  UpdateScene(scene, -1, nullptr);
  CameraSetUp(scene);
  // For a 400 by 300 viewport and zoom 3.2, the expected zoom is 320 and the focal length 400.
  EXPECT_FLOAT_EQ(scene.zoom, 320.0f);
  EXPECT_FLOAT_EQ(scene.focal_length, 400.0f);
  const engine3d::ClipPlaneList& planes = *scene.clip_planes;
  // Five planes: a near plane and the four sides.
  ASSERT_EQ(planes.count, 5u);
  // The near plane sits just in front of the eye, at z 0.000001.
  EXPECT_EQ(planes.planes[0].point.z, 0.000001f);
  // The side planes lean by atan(200 / 400) = atan(0.5), half the width over the focal length, and
  // the top and bottom by atan(150 / 400), half the height over it.
  const float ax = std::atan(0.5f), ay = std::atan(150.0f / 400.0f);
  ExpectNear(planes.planes[1].normal, {std::cos(ax), 0, std::sin(ax)}, 1e-6f);
  ExpectNear(planes.planes[2].normal, {-std::cos(ax), 0, std::sin(ax)}, 1e-6f);
  ExpectNear(planes.planes[3].normal, {0, std::cos(ay), std::sin(ay)}, 1e-6f);
  ExpectNear(planes.planes[4].normal, {0, -std::cos(ay), std::sin(ay)}, 1e-6f);
  // The plane list keeps the viewport size.
  EXPECT_EQ(planes.width, 400.0f);
  EXPECT_EQ(planes.height, 300.0f);
}

TEST_F(SceneUpdate, OneBoneWeighsEveryPointOne) {
  SceneObject& mesh = Mesh({{0, 0, 0}, {5, 1, 2}, {-3, 0, 9}, {0, 0, 0.5f}});
  AddBoneTo(mesh, {0, 0, 0});
  PrepareScene(scene);
  ASSERT_NE(mesh.bone_data, nullptr);
  // At takes the bone first and the point second.
  for (uint32_t p = 0; p < mesh.point_count; ++p) EXPECT_FLOAT_EQ(mesh.bone_data->At(0, p), 1.0f);
}

TEST_F(SceneUpdate, TwoEqualBonesSplitHalfAndHalf) {
  // Both Bones point along z from x = -1 and x = 1; the point between them
  // is 1 from each segment.
  SceneObject& mesh = Mesh({{0, 0, 0.5f}, {-1, 0, 0.5f}});
  AddBoneTo(mesh, {-1, 0, 0});
  AddBoneTo(mesh, {1, 0, 0});
  PrepareScene(scene);
  // Point (0, 0, 0.5) is 1 from each segment, so equal distances give equal shares.
  EXPECT_FLOAT_EQ(mesh.bone_data->At(0, 0), 0.5f);
  EXPECT_FLOAT_EQ(mesh.bone_data->At(1, 0), 0.5f);
  // A point on the first Bone belongs to it alone.
  EXPECT_FLOAT_EQ(mesh.bone_data->At(0, 1), 1.0f);
  EXPECT_NEAR(mesh.bone_data->At(1, 1), 0.0f, 1e-6);
}

TEST_F(SceneUpdate, InactiveBoneWeighsAndMovesNothing) {
  SceneObject& mesh = Mesh({{0, 0, 0.5f}, {2, 1, 0}});
  Bone& active = AddBoneTo(mesh, {-1, 0, 0});
  Bone& inactive = AddBoneTo(mesh, {1, 0, 0}, 1.0f, false);
  PrepareScene(scene);
  // The inactive bone gets weight 0, leaving all of point 0's weight, 1, to the active bone.
  EXPECT_EQ(mesh.bone_data->At(1, 0), 0.0f);
  EXPECT_FLOAT_EQ(mesh.bone_data->At(0, 0), 1.0f);
  // Move the active Bone 5 down and the inactive one anywhere.
  Place(scene, active.object, {-1, 5, 0});
  // The inactive bone is moved and turned far away to show that it has no effect.
  Place(scene, inactive.object, {100, 100, 100}, {0, 90, 0});
  scene.time = 3;
  UpdateScene(scene, -1, nullptr);
  ApplySkeleton(mesh);
  ExpectNear({mesh.points[0].x, mesh.points[0].y, mesh.points[0].z}, {0, 5, 0.5f});
  // Rest (-1, 0, 0) moved to (-1, 5, 0) shifts fully weighted points by (0, 5, 0): (0, 0, 0.5)
  // goes to (0, 5, 0.5) and (2, 1, 0) to (2, 6, 0).
  ExpectNear({mesh.points[1].x, mesh.points[1].y, mesh.points[1].z}, {2, 6, 0});
}

TEST_F(SceneUpdate, RotatedBoneTurnsItsPointsAboutItsBase) {
  SceneObject& mesh = Mesh({{1, 0, 2}});
  Bone& bone = AddBoneTo(mesh, {1, 0, 0});
  PrepareScene(scene);
  Place(scene, bone.object, {1, 0, 0}, {0, -90, 0});  // heading 90
  UpdateScene(scene, -1, nullptr);
  ApplySkeleton(mesh);
  // (0, 0, 2) from the base, turned by heading 90, is (2, 0, 0).
  ExpectNear({mesh.points[0].x, mesh.points[0].y, mesh.points[0].z}, {3, 0, 0});
}

TEST_F(SceneUpdate, UnweightedPointsAndZeroLengthBonesKeepTheRestPosition) {
  SceneObject& mesh = Mesh({{1, 2, 3}, {4, 5, 6}});
  // One bone has zero length and the other zero strength. After both move 9 up, neither may shift
  // any point, checked exactly.
  Bone& zero_length = AddBoneTo(mesh, {0, 0, 0}, 0.0f);
  Bone& no_strength = AddBoneTo(mesh, {1, 0, 0});
  no_strength.object.bone_strength = 0.0f;
  PrepareScene(scene);
  Place(scene, zero_length.object, {0, 9, 0});
  Place(scene, no_strength.object, {1, 9, 0});
  UpdateScene(scene, -1, nullptr);
  ApplySkeleton(mesh);
  ExpectNear({mesh.points[0].x, mesh.points[0].y, mesh.points[0].z}, {1, 2, 3}, 0);
  ExpectNear({mesh.points[1].x, mesh.points[1].y, mesh.points[1].z}, {4, 5, 6}, 0);
}

TEST_F(SceneUpdate, SteepFalloffOnTopOfTwoBonesStaysANumber) {
  SceneObject& mesh = Mesh({{0, 0, 0.5f}});
  Bone& a = AddBoneTo(mesh, {0, 0, 0});
  Bone& b = AddBoneTo(mesh, {0, 0, 0});
  // The two bones coincide and the point lies on both, so the steep falloff of 64 must still split
  // the weight equally rather than give NaN.
  a.object.bone_falloff_type = b.object.bone_falloff_type = 64.0f;  // type 7
  PrepareScene(scene);
  EXPECT_FLOAT_EQ(mesh.bone_data->At(0, 0), 0.5f);
  EXPECT_FLOAT_EQ(mesh.bone_data->At(1, 0), 0.5f);
}

TEST_F(SceneUpdate, PrepareSetsTheMirrorFlagOfAMirrorQuad) {
  // Polygons on the "$mirror" surface are marked with its index in the scene's surface table.
  engine3d::Surface* mirror = engine3d::FindOrCreateSurface(*scene.surfaces, "$mirror");
  const uint16_t index = uint16_t(engine3d::IndexOfSurface(*scene.surfaces, mirror));
  SceneObject& quad = Mesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
  SceneObject& triangles = Mesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
  for (SceneObject* m : {&quad, &triangles}) {
    // Both meshes get the same two triangles on the mirror surface. They differ only in point
    // count, 4 against 3.
    m->polygons[0] = {{0, 1, 2}, 0, index};
    m->polygons[1] = {{0, 2, 1}, 0, index};
    m->polygon_count = 2;
  }
  PrepareScene(scene);
  EXPECT_EQ(quad.mirror, 1u);
  EXPECT_EQ(triangles.mirror, 0u) << "three points";
  // PrepareScene also sets the radius and copies the points into rest_points.
  EXPECT_NE(quad.radius, 0.0f);
  EXPECT_EQ(quad.rest_points[2].x, 1.0f);
}

}  // namespace
}  // namespace scenefiles
