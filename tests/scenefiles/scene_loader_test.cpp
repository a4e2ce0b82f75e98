// The scene loader: keywords, names and paths, motion blocks, bones, lights,
// and the files it must stop on cleanly.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "engine3d/scene.h"
#include "scenefiles/object_loader.h"
#include "scenefiles/scene_loader.h"
#include "scenefiles/skeleton.h"
#include "tests/scenefiles/lwob_builder.h"

namespace scenefiles {
namespace {

using engine3d::Scene;
using engine3d::SceneObject;

// A one-triangle object on the surface "Skin"; every object these tests offer uses these bytes.
std::vector<uint8_t> Triangle() {
  testing::LwobBuilder b;
  b.SurfaceNames({"Skin"});
  b.Points({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  b.Begin("POLS").Polygon({0, 1, 2}, 1).End();
  return b.Bytes();
}

// Runs one load in its constructor and keeps the scene, the names asked for, the error text and
// the result for the test.
struct Loaded {
  Scene scene;
  std::vector<std::string> asked;  // object names in the order they were looked for
  std::string error;
  bool ok = false;

  // Capacity defaults to 16. One test passes 3 to reach the object limit.
  Loaded(const std::string& text, std::map<std::string, std::vector<uint8_t>> files = {},
         uint32_t capacity = 16) {
    EXPECT_TRUE(engine3d::CreateScene(scene, capacity, nullptr));
    SceneLoadOptions options;
    // The callback captures this, so a Loaded must stay where it was built; files is copied into
    // the lambda. A name that is not in the map returns false, which the loader treats as an
    // object it cannot open.
    options.objects = [this, files](std::string_view name, std::vector<uint8_t>& bytes) {
      asked.emplace_back(name);
      auto it = files.find(std::string(name));
      if (it == files.end()) return false;
      bytes = it->second;
      return true;
    };
    // The text is viewed as bytes in place, not copied.
    ok = LoadSceneBytes(scene, {reinterpret_cast<const uint8_t*>(text.data()), text.size()},
                        options, &error);
  }
  SceneObject& Object(uint32_t i) { return *scene.objects[i]; }
};

TEST(SceneLoader, LoadObjectJoinsTheNameAndTriesTheSecondPath) {
  // The three spaces in "My   Cube" come back as one: the line is split at spaces and the name is
  // rejoined with single spaces.
  Loaded l("LWSC\n1\n\nLoadObject Objects\\My   Cube.lwo\n",
           {{"c:\\temp\\Objects\\My Cube.lwo", Triangle()}});
  ASSERT_TRUE(l.ok) << l.error;
  // The loader asks first for the name as written and then for it under a second prefix. Only the
  // second is in the map, so both requests are recorded.
  EXPECT_EQ(l.asked, (std::vector<std::string>{"Objects\\My Cube.lwo",
                                               "c:\\temp\\Objects\\My Cube.lwo"}));
  ASSERT_EQ(l.scene.object_count, 2u);
  // Object 0 is the camera that the load creates before any item.
  EXPECT_STREQ(l.Object(0).name, "kamer001");
  EXPECT_EQ(l.scene.camera, &l.Object(0));
  EXPECT_STREQ(l.Object(1).name, "Objects\\My Cube.lwo");
  EXPECT_EQ(l.Object(1).kind, engine3d::kMesh);
  EXPECT_EQ(l.Object(1).polygon_count, 1u);
  EXPECT_EQ(l.scene.surfaces->count, 1u);
}

TEST(SceneLoader, MissingOrRefusedObjectStopsTheLoad) {
  // No files are offered, so the callback refuses a.lwo and the AddLight line is never reached.
  Loaded missing("LoadObject a.lwo\nAddLight\n");
  EXPECT_FALSE(missing.ok);
  EXPECT_NE(missing.error.find("cannot open the object a.lwo"), std::string::npos) << missing.error;
  // Count 2 is the camera plus the mesh created for a.lwo before its bytes were asked for.
  EXPECT_EQ(missing.scene.object_count, 2u) << "the objects added so far stay";

  auto bad = Triangle();
  // Byte 8 comes after the four-byte FORM tag and the four-byte size, so this changes the form
  // type; the error starts with the object's name.
  bad[8] = 'X';
  Loaded refused("LoadObject a.lwo\n", {{"a.lwo", bad}});
  EXPECT_FALSE(refused.ok);
  EXPECT_NE(refused.error.find("a.lwo: form type"), std::string::npos) << refused.error;
}

TEST(SceneLoader, ItemSettings) {
  Loaded l(
      "PivotPoint 9 9 9\n"  // before the first item: ignored
      "LoadObject a.lwo\n"
      "PivotPoint 1.5 2 -3\n"
      "AddNullObject Null  Pivot\n"
      "ParentObject 1\n"
      "AddLight\n"
      "LightName Key Light\n"
      "LightColor 255 128.9 300\n"
      "LgtIntensity 0.75\n"
      "LightType 2\n"
      "LightType 5\n"
      "LensFlare 1\n"
      "ConeAngle 30\n"
      "ParentObject 99\n"
      "AmbientColor 10 20 30\n"
      "AmbIntensity 2.500000e-001\n"
      "FramesPerSecond 25\n"
      "ShowCamera 1 0\n"
      "ZoomFactor 3.2\n",
      {{"a.lwo", Triangle()}});
  ASSERT_TRUE(l.ok) << l.error;
  ASSERT_EQ(l.scene.object_count, 4u);
  const SceneObject& mesh = l.Object(1);
  EXPECT_EQ(mesh.pivot.x, 1.5f);
  // PivotPoint keeps x and z as given and negates y: 2 becomes -2, and -3 stays -3.
  EXPECT_EQ(mesh.pivot.y, -2.0f);
  EXPECT_EQ(mesh.pivot.z, -3.0f);
  const SceneObject& null = l.Object(2);
  // "Null  Pivot" with two spaces comes back with one, because names are rejoined from words.
  EXPECT_STREQ(null.name, "Null Pivot");
  EXPECT_EQ(null.kind, engine3d::kNullObject);
  // ParentObject n gives parent_index n when n names an existing object; here 1 is the mesh.
  EXPECT_EQ(null.parent_index, 1);
  const SceneObject& light = l.Object(3);
  EXPECT_STREQ(light.name, "Key Light");
  EXPECT_EQ(light.kind, engine3d::kLight);
  EXPECT_EQ(light.light_colour.red, 255);
  // 128.9 is truncated to 128.
  EXPECT_EQ(light.light_colour.green, 128);
  // Only the low byte of 300 is kept: 300 & 0xFF = 44.
  EXPECT_EQ(light.light_colour.blue, 300 & 0xFF);
  ASSERT_EQ(light.intensity.key_count, 1u);
  EXPECT_EQ(light.intensity.keys[0].value.x, 0.75f);
  // LightType 2 gives a spotlight.
  EXPECT_EQ(light.light_type, engine3d::kSpotLight) << "LightType 5 leaves it";
  EXPECT_EQ(light.lens_flare, 1u);
  EXPECT_EQ(light.cone_angle.keys[0].value.x, 30.0f);
  EXPECT_EQ(light.parent_index, -1) << "a parent outside the table is no parent";
  EXPECT_EQ(l.scene.ambient_colour.green, 20);
  // The exponent form is read: 2.500000e-001 is 0.25.
  EXPECT_FLOAT_EQ(l.scene.ambient_intensity, 0.25f);
  EXPECT_EQ(l.scene.frames_per_second, 25.0f);
  // ZoomFactor goes to the camera, object 0, as its single zoom key.
  EXPECT_FLOAT_EQ(l.Object(0).zoom.keys[0].value.x, 3.2f);
  EXPECT_EQ(mesh.pivot.x, 1.5f) << "the pivot before any item went nowhere";
}

TEST(SceneLoader, MotionBlockAndEndBehaviour) {
  // The block is a channel count of 9 and a key count of 2. Each key then has a line of nine
  // values (position, rotation, scale) and a line of frame, linear, tension, continuity and bias.
  Loaded l(
      "AddNullObject N\n"
      "ObjectMotion (unnamed)\n"
      "  9\n"
      "  2\n"
      "  1 -2 3 10 20 30 1 1 1\n"
      "  0 0 0.0 0.0 0.0\n"
      "  4 5 6 0 0 0 2 2 2\n"
      "  30 1 -1.0 0.5 0.25\n"
      "EndBehavior 2\n"
      "AddNullObject M\n"
      "ObjectMotion (unnamed)\n"
      "  9\n"
      "  1\n"
      "  0 0 0 0 0 0 1 1 1\n"
      "  0 0 0 0 0\n"
      "ParentObject 1\n");
  ASSERT_TRUE(l.ok) << l.error;
  const SceneObject& n = l.Object(1);
  ASSERT_EQ(n.position.key_count, 2u);
  const auto& k0 = n.position.keys[0];
  EXPECT_EQ(k0.value.x, 1.0f);
  // Position y is negated here too: -2 is stored as 2.
  EXPECT_EQ(k0.value.y, 2.0f);
  EXPECT_EQ(k0.value.z, 3.0f);
  // Rotation is reordered with signs changed: given 10 20 30, x gets 20, y gets -10 and z gets
  // -30.
  EXPECT_EQ(n.rotation.keys[0].value.x, 20.0f);
  EXPECT_EQ(n.rotation.keys[0].value.y, -10.0f);
  EXPECT_EQ(n.rotation.keys[0].value.z, -30.0f);
  EXPECT_EQ(n.scale.keys[1].value.y, 2.0f);
  const auto& k1 = n.rotation.keys[1];
  // The key line "30 1 -1.0 0.5 0.25" gives frame 30, linear 1, then tension, continuity and bias.
  EXPECT_EQ(k1.frame, 30);
  EXPECT_EQ(k1.linear, 1);
  EXPECT_EQ(k1.tension, -1.0f);
  EXPECT_EQ(k1.continuity, 0.5f);
  EXPECT_EQ(k1.bias, 0.25f);
  // EndBehavior 2 reaches the scale channel as well as position.
  EXPECT_EQ(n.scale.end_behaviour, 2u);
  // Without an EndBehavior line the next line is consumed and still read as
  // a keyword.
  const SceneObject& m = l.Object(2);
  // M's block has no EndBehavior line, and its position still ends up with behaviour 1.
  EXPECT_EQ(m.position.end_behaviour, 1u);
  // This ParentObject line was consumed in place of EndBehavior and still took effect.
  EXPECT_EQ(m.parent_index, 1);
}

TEST(SceneLoader, TheLineAfterABlockIsTestedAgainstTheLaterKeywordsOnly) {
  // The block has no EndBehavior line, so the line after it is consumed in
  // its place: ParentObject, later in the keyword order than ObjectMotion,
  // still applies; PivotPoint, earlier, is lost.
  Loaded l(
      "AddNullObject A\nAddNullObject B\n"
      "ObjectMotion\n9\n1\n0 0 0 0 0 0 1 1 1\n0 0 0 0 0\nParentObject 1\n"
      "ObjectMotion\n9\n1\n0 0 0 0 0 0 1 1 1\n0 0 0 0 0\nPivotPoint 1 2 3\n");
  ASSERT_TRUE(l.ok) << l.error;
  // Both blocks belong to B, the current item. The first block's following line made A, object 1,
  // B's parent.
  EXPECT_EQ(l.Object(2).parent_index, 1);
  // The PivotPoint after the second block was lost, so the pivot keeps its zero.
  EXPECT_EQ(l.Object(2).pivot.x, 0.0f);
}

TEST(SceneLoader, KeyCountIsLimitedByTheLinesLeft) {
  // The key count reads as four billion, but only one key's two lines follow. The count is capped
  // by the lines left rather than trusted to size the key array.
  Loaded l("AddNullObject N\nObjectMotion\n9\n4000000000\n1 2 3 0 0 0 1 1 1\n0 0 0 0 0\n");
  ASSERT_TRUE(l.ok) << l.error;
  EXPECT_EQ(l.Object(1).position.key_count, 1u);
}

TEST(SceneLoader, EnvelopeBlock) {
  // The layout is one channel and two keys. Each key has a value line and a line of frame, linear,
  // tension, continuity and bias, followed by an indented EndBehavior, whose leading spaces are
  // skipped.
  Loaded l(
      "AddLight\n"
      "LgtIntensity (envelope)\n"
      "  1\n"
      "  2\n"
      "  0.5\n"
      "  0 0 0 0 0\n"
      "  1.0e+000\n"
      "  10 1 0 0 0\n"
      "  EndBehavior 0\n");
  ASSERT_TRUE(l.ok) << l.error;
  const auto& e = l.Object(1).intensity;
  ASSERT_EQ(e.key_count, 2u);
  EXPECT_EQ(e.keys[0].value.x, 0.5f);
  // With one channel, y is left at 0.
  EXPECT_EQ(e.keys[0].value.y, 0.0f);
  EXPECT_EQ(e.keys[1].value.x, 1.0f);
  EXPECT_EQ(e.keys[1].frame, 10);
  EXPECT_EQ(e.end_behaviour, 0u);
}

TEST(SceneLoader, Bones) {
  Loaded l(
      "AddBone\n"  // no mesh yet: ignored
      "LoadObject a.lwo\n"
      "AddBone\n"
      "BoneRestPosition 1 2 3\n"
      "BoneRestDirection 10 20 30\n"
      "BoneRestLength 2.5\n"
      "BoneStrength 0.5\n"
      "BoneActive 1\n"
      "ScaleBoneStrength 1\n"
      "BoneFalloffType 1\n"
      "AddBone\n"
      "ParentObject 1\n"
      "BoneMotion (unnamed)\n"
      "9\n1\n0 1 0 0 0 0 1 1 1\n0 0 0 0 0\nEndBehavior 1\n"
      "BoneFalloffType 3\n"
      "AddBone\n"
      "ObjectMotion (unnamed)\n"
      "9\n1\n5 0 0 0 0 0 1 1 1\n0 0 0 0 0\nEndBehavior 1\n"
      "AddNullObject N\n"
      "ParentObject 1\n",  // the current kind is still the bone's
      {{"a.lwo", Triangle()}});
  ASSERT_TRUE(l.ok) << l.error;
  const SceneObject& mesh = l.Object(1);
  ASSERT_NE(mesh.skeleton, nullptr);
  // There are four AddBone lines, but the first came before any mesh, so three bones.
  ASSERT_EQ(mesh.skeleton->bone_count, 3u);
  const engine3d::Bone& b0 = *mesh.skeleton->bones[0];
  EXPECT_STREQ(b0.object.name, "HundBen");
  EXPECT_EQ(b0.object.kind, engine3d::kBone);
  // BoneRestPosition negates y like PivotPoint: 2 becomes -2.
  EXPECT_EQ(b0.rest_position.y, -2.0f);
  // BoneRestDirection is reordered like rotation: 10 20 30 gives 20, -10, -30.
  EXPECT_EQ(b0.rest_direction.x, 20.0f);
  EXPECT_EQ(b0.rest_direction.y, -10.0f);
  EXPECT_EQ(b0.rest_direction.z, -30.0f);
  EXPECT_EQ(b0.rest_length, 2.5f);
  EXPECT_EQ(b0.object.bone_strength, 0.5f);
  EXPECT_EQ(b0.active, 1u);
  EXPECT_EQ(b0.scale_strength, 1u);
  // BoneFalloffType applies to bones added after it. b0 got the default 4.0, b1 got type 1 as 1.0,
  // and b2 got type 3 as 4.0.
  EXPECT_EQ(b0.object.bone_falloff_type, 4.0f) << "added before any BoneFalloffType";
  const engine3d::Bone& b1 = *mesh.skeleton->bones[1];
  EXPECT_EQ(b1.object.bone_falloff_type, 1.0f);
  // Under a current bone, ParentObject counts bones from 1, so 1 names bone 0.
  EXPECT_EQ(b1.object.parent_index, 0) << "ParentObject 1 with a current Bone";
  EXPECT_EQ(b1.active, 0u) << "a Bone is inactive until BoneActive says otherwise";
  // BoneMotion negates position y as ObjectMotion does: 1 becomes -1.
  EXPECT_EQ(b1.object.position.keys[0].value.y, -1.0f);
  EXPECT_EQ(mesh.skeleton->bones[2]->object.bone_falloff_type, 4.0f) << "type 3 gives 4.0";
  EXPECT_EQ(mesh.position.keys[0].value.x, 5.0f) << "ObjectMotion still goes to the mesh";
  // The last ParentObject follows AddNullObject N, yet it went to bone 2, not to N.
  EXPECT_EQ(l.Object(2).parent_index, -1);
  EXPECT_EQ(mesh.skeleton->bones[2]->object.parent_index, 0);
  // The scene records a skeleton to deform once a mesh has bones.
  EXPECT_NE(l.scene.deform_skeleton, nullptr);
}

TEST(SceneLoader, FullSkeletonStopsTheLoad) {
  std::string text = "LoadObject a.lwo\n";
  for (int i = 0; i < 31; ++i) text += "AddBone\n";
  Loaded l(text, {{"a.lwo", Triangle()}});
  EXPECT_FALSE(l.ok);
  EXPECT_NE(l.error.find("line 32: more than 30 bones"), std::string::npos) << l.error;
}

TEST(SceneLoader, MoreObjectsThanTheSceneHoldsStopCleanly) {
  Loaded l("AddNullObject A\nAddNullObject B\nAddNullObject C\nLightName x\n", {}, 3);
  EXPECT_FALSE(l.ok);
  EXPECT_NE(l.error.find("line 3: the scene holds more objects than the 3"), std::string::npos)
      << l.error;
  // The count stays at the capacity; the objects already added remain.
  EXPECT_EQ(l.scene.object_count, 3u);
}

TEST(SceneLoader, CrLfLinesTabsAndLongLines) {
  Loaded l("AddNullObject  A\tB\r\nPivotPoint 1 2 3\r\nAddNullObject " + std::string(3000, 'x') +
           "\r\nPivotPoint 4 5 6");
  ASSERT_TRUE(l.ok) << l.error;
  ASSERT_EQ(l.scene.object_count, 3u);
  // A tab is not a word separator, so "A\tB" stays one word. The two spaces before it are dropped.
  EXPECT_STREQ(l.Object(1).name, "A\tB");
  EXPECT_EQ(l.Object(1).pivot.y, -2.0f);
  // The 3000-character name is cut to 255 characters.
  EXPECT_EQ(std::string(l.Object(2).name).size(), 255u);
  // The last line has no line break and is still read.
  EXPECT_EQ(l.Object(2).pivot.z, 6.0f) << "the last line without a break";
}

TEST(SceneLoader, ASecondLoadReplacesTheObjects) {
  Loaded l("AddNullObject A\nAddNullObject B\n");
  ASSERT_TRUE(l.ok);
  const std::string second = "AddLight\n";
  ASSERT_TRUE(LoadSceneBytes(l.scene, {reinterpret_cast<const uint8_t*>(second.data()),
                                       second.size()}, {}, nullptr));
  // The second load starts from an empty table: the camera and the light, not four objects.
  EXPECT_EQ(l.scene.object_count, 2u);
  EXPECT_EQ(l.Object(1).kind, engine3d::kLight);
}

TEST(SceneLoader, WithoutObjectsTheMeshesStayEmpty) {
  Scene scene;
  ASSERT_TRUE(engine3d::CreateScene(scene, 4, nullptr));
  SceneLoadOptions options;
  options.load_objects = false;
  const std::string text = "LoadObject nowhere.lwo\n";
  ASSERT_TRUE(LoadSceneBytes(scene, {reinterpret_cast<const uint8_t*>(text.data()), text.size()},
                             options));
  EXPECT_EQ(scene.objects[1]->kind, engine3d::kMesh);
  // With load_objects false, the mesh is created but gets no points, and no callback is needed.
  EXPECT_EQ(scene.objects[1]->point_count, 0u);
}

TEST(SceneLoader, MissingSceneFileFails) {
  Scene scene;
  ASSERT_TRUE(engine3d::CreateScene(scene, 4, nullptr));
  std::string error;
  // A missing scene file gives "cannot open" and leaves no objects, not even a camera.
  EXPECT_FALSE(LoadScene(scene, "no\\such.lws", &error));
  EXPECT_EQ(error, "cannot open");
  EXPECT_EQ(scene.object_count, 0u);
}

}  // namespace
}  // namespace scenefiles
