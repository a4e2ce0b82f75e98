// Every real scene of the test data loads with the figures its notes give;
// truncated and corrupted copies never crash the loader.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine3d/scene.h"
#include "scenefiles/scene_loader.h"
#include "scenefiles/scene_update.h"
#include "tests/scenefiles/lwob_builder.h"

namespace scenefiles {
namespace {

using engine3d::Scene;
using engine3d::SceneObject;

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

const std::string kLightWave = std::string(KAVLAN_TESTDATA_DIR) + "/lightwave/";

// Objects from beside the scene by the last part of their name; the Amiga
// objects are not at hand, so a one-triangle stand-in takes their place.
SceneLoadOptions FromFolder(const std::string& folder) {
  SceneLoadOptions options;
  options.objects = [folder](std::string_view name, std::vector<uint8_t>& bytes) {
    // Only the part after the last backslash, slash or colon is kept, so "Objects\Arm.lwo" is
    // looked for as "Arm.lwo" in the scene's folder. With no separator, cut is npos and the whole
    // name is used.
    const size_t cut = name.find_last_of("\\/:");
    bytes = ReadFile(folder + std::string(name.substr(cut == name.npos ? 0 : cut + 1)));
    if (!bytes.empty()) return true;
    testing::LwobBuilder b;
    b.SurfaceNames({"Stand-in"});
    b.Points({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    b.Begin("POLS").Polygon({0, 1, 2}, 1).End();
    bytes = b.Bytes();
    // Always true, so with these options a LoadObject line never stops the load.
    return true;
  };
  return options;
}

// Expected figures for one scene file. The two pair lists check only the object indexes they name,
// index 0 being the camera.
struct RealScene {
  const char* file;
  uint32_t objects;  // the camera included
  uint32_t meshes, nulls, lights;
  float frames_per_second;
  std::vector<std::pair<uint32_t, uint32_t>> keys;     // (object, key count)
  // A parent of -1 means the object has no parent.
  std::vector<std::pair<uint32_t, int32_t>> parents;   // (object, parent)
};

// Every row's object count must fit the capacity of 64 that the first test gives each scene; the
// largest here is 31.
const RealScene kScenes[] = {
    {"java3d/ballcone.lws", 4, 2, 0, 1, 30.0f, {{1, 1}, {2, 3}, {3, 1}, {0, 3}}, {{2, -1}}},
    {"aminet/newtons/scene.1.lws", 13, 11, 0, 1, 0.0f, {{2, 4}, {10, 4}, {3, 1}},
     {{2, 1}, {3, 2}, {4, 1}, {5, 4}, {10, 1}, {11, 10}, {1, -1}}},
    {"aminet/newtons/scene.2.lws", 14, 11, 1, 1, 0.0f, {{2, 4}, {4, 4}, {8, 4}, {10, 4}},
     {{11, 10}}},
    {"aminet/jumpingball/JumpingBall.scene.lws", 7, 5, 0, 1, 0.0f, {}, {}},
    {"aminet/typhoon/land213+air.lws", 31, 29, 0, 1, 0.0f, {}, {}},
};

TEST(RealScenes, LoadWithTheirFigures) {
  for (const RealScene& real : kScenes) {
    SCOPED_TRACE(real.file);
    const std::string path = kLightWave + real.file;
    const auto bytes = ReadFile(path);
    ASSERT_FALSE(bytes.empty());
    Scene scene;
    ASSERT_TRUE(engine3d::CreateScene(scene, 64, nullptr));
    std::string error;
    // The folder is the path up to and including its last slash, so FromFolder can append bare
    // object names to it.
    ASSERT_TRUE(LoadSceneBytes(scene, bytes, FromFolder(path.substr(0, path.rfind('/') + 1)),
                               &error))
        << error;
    ASSERT_EQ(scene.object_count, real.objects);
    uint32_t meshes = 0, nulls = 0, lights = 0;
    for (uint32_t i = 0; i < scene.object_count; ++i) {
      const SceneObject& o = *scene.objects[i];
      // Each comparison adds 0 or 1, so the counters tally kinds; objects of other kinds, such as
      // the camera, add to none of them.
      meshes += o.kind == engine3d::kMesh;
      nulls += o.kind == engine3d::kNullObject;
      lights += o.kind == engine3d::kLight;
      // A mesh with no polygons would mean its object bytes never reached it.
      EXPECT_TRUE(o.kind != engine3d::kMesh || o.polygon_count > 0) << o.name;
    }
    EXPECT_EQ(meshes, real.meshes);
    EXPECT_EQ(nulls, real.nulls);
    EXPECT_EQ(lights, real.lights);
    EXPECT_EQ(scene.frames_per_second, real.frames_per_second);
    for (auto [object, keys] : real.keys) {
      EXPECT_EQ(scene.objects[object]->position.key_count, keys) << object;
    }
    for (auto [object, parent] : real.parents) {
      EXPECT_EQ(scene.objects[object]->parent_index, parent) << object;
    }
    // Prepared and updated over the whole animation, every world position
    // stays a number.
    PrepareScene(scene);
    // The viewport size is set before CameraSetUp, which keeps it with the clip planes it builds.
    scene.viewport_width = 400;
    scene.viewport_height = 300;
    // Times 0, 7.5, 15 … 97.5 give fourteen updates across the animation.
    for (float t = 0; t < 100; t += 7.5f) {
      scene.time = t;
      UpdateScene(scene, -1, nullptr);
      CameraSetUp(scene);
      for (uint32_t i = 0; i < scene.object_count; ++i) {
        const auto& p = scene.objects[i]->world_position;
        // ASSERT returns from the whole test, so the first non-finite position ends it and the
        // remaining scenes go unchecked.
        ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z))
            << scene.objects[i]->name << " at " << t;
      }
    }
  }
}

TEST(RealScenes, SpecificValues) {
  const std::string path = kLightWave + "java3d/ballcone.lws";
  Scene scene;
  // Capacity 8 is enough for this scene's four objects.
  ASSERT_TRUE(engine3d::CreateScene(scene, 8, nullptr));
  ASSERT_TRUE(LoadSceneBytes(scene, ReadFile(path), FromFolder(kLightWave + "java3d/")));
  // Object 2 is the second mesh, after the camera and the first mesh.
  const SceneObject& cone = *scene.objects[2];
  EXPECT_STREQ(cone.name, "redcone.lwo");
  // Keys count from 0, so this is the second of the three position keys that kScenes gives this
  // object.
  EXPECT_FLOAT_EQ(cone.position.keys[1].value.y, -72.5f);
  EXPECT_EQ(cone.position.keys[2].frame, 59);
  EXPECT_STREQ(scene.objects[3]->name, "Light");
  // Envelopes for a single number, such as intensity and zoom, keep it in x.
  EXPECT_EQ(scene.objects[3]->intensity.keys[0].value.x, 1.0f);
  EXPECT_EQ(scene.ambient_intensity, 0.25f);
  EXPECT_FLOAT_EQ(scene.objects[0]->zoom.keys[0].value.x, 3.2f);
  // Two surfaces in all, shared by the scene's two meshes.
  EXPECT_EQ(scene.surfaces->count, 2u);

  const std::string typhoon = kLightWave + "aminet/typhoon/land213+air.lws";
  Scene t;
  ASSERT_TRUE(engine3d::CreateScene(t, 64, nullptr));
  SceneLoadOptions no_objects;
  // With load_objects false, no objects callback is set, and meshes stay empty, as the loader test
  // WithoutObjectsTheMeshesStayEmpty shows.
  no_objects.load_objects = false;
  ASSERT_TRUE(LoadSceneBytes(t, ReadFile(typhoon), no_objects));
  uint32_t flares = 0, pivots = 0;
  for (uint32_t i = 0; i < t.object_count; ++i) {
    // lens_flare is added as a number, so each flagged light adds its value of 1.
    flares += t.objects[i]->lens_flare;
    // An object counts as pivoted when any coordinate of its pivot is non-zero.
    pivots += t.objects[i]->pivot.x != 0 || t.objects[i]->pivot.y != 0 ||
              t.objects[i]->pivot.z != 0;
  }
  EXPECT_EQ(flares, 1u);
  EXPECT_EQ(pivots, 4u);
}

TEST(RealScenes, TruncatedAndCorruptedCopiesDoNotCrash) {
  for (const char* name : {"aminet/newtons/scene.2.lws", "java3d/ballcone.lws"}) {
    SCOPED_TRACE(name);
    const auto original = ReadFile(kLightWave + name);
    SceneLoadOptions no_objects;
    no_objects.load_objects = false;
    // Prefixes of 0, 13, 26 … bytes cut the text mid-line and mid-number. No result is checked:
    // loading, preparing and updating only have to return.
    for (size_t size = 0; size < original.size(); size += 13) {
      Scene scene;
      ASSERT_TRUE(engine3d::CreateScene(scene, 64, nullptr));
      // The load's result is ignored. PrepareScene and UpdateScene must cope with whatever partial
      // scene it leaves.
      LoadSceneBytes(scene, std::span(original.data(), size), no_objects);
      PrepareScene(scene);
      UpdateScene(scene, -1, nullptr);
    }
    // Every fifth byte is replaced in its own copy: a space at even offsets splits words, and '9'
    // at odd offsets inflates counts and numbers.
    for (size_t at = 0; at < original.size(); at += 5) {
      auto bytes = original;
      bytes[at] = at % 2 ? '9' : ' ';
      Scene scene;
      ASSERT_TRUE(engine3d::CreateScene(scene, 64, nullptr));
      LoadSceneBytes(scene, bytes, no_objects);
      PrepareScene(scene);
      scene.time = 33.0f;
      UpdateScene(scene, -1, nullptr);
    }
  }
}

TEST(RealScenes, CorruptedSkeletonScenesDoNotCrash) {
  // A skinned mesh with a bone chain, every byte in turn overwritten, loaded,
  // prepared, updated and deformed.
  const std::string text =
      "LoadObject Objects\\Arm.lwo\nObjectMotion\n9\n1\n0 0 0 0 0 0 1 1 1\n0 0 0 0 0\n"
      "EndBehavior 1\nBoneFalloffType 2\nAddBone\nBoneActive 1\nBoneRestLength 1\n"
      "BoneRestPosition 0 0 0\nBoneMotion\n9\n2\n0 0 0 0 0 0 1 1 1\n0 0 0 0 0\n"
      "0 0 0 90 0 0 1 1 1\n20 0 0 0 0\nEndBehavior 2\nAddBone\nParentObject 1\nBoneActive 1\n"
      "BoneRestLength 0.5\nBoneRestPosition 0 0 1\nBoneRestDirection 0 0 0\nBoneStrength 2\n"
      "ScaleBoneStrength 1\nShowCamera\nZoomFactor 3.2\n";
  // Each byte of this text is then replaced in turn by four values, so every offset gives four
  // separate loads.
  const std::vector<uint8_t> original(text.begin(), text.end());
  for (size_t at = 0; at < original.size(); ++at) {
    // '9' inflates numbers, ' ' splits words, '\n' splits lines and '-' breaks signs and counts.
    for (char value : {'9', ' ', '\n', '-'}) {
      auto bytes = original;
      bytes[at] = uint8_t(value);
      Scene scene;
      ASSERT_TRUE(engine3d::CreateScene(scene, 8, nullptr));
      // The folder does not exist, so Arm.lwo becomes the built triangle and the bones have a mesh
      // to attach to.
      LoadSceneBytes(scene, bytes, FromFolder("/nonexistent/"));
      PrepareScene(scene);
      scene.viewport_width = 400;
      scene.viewport_height = 300;
      scene.time = 13.5f;
      UpdateScene(scene, -1, nullptr);
      CameraSetUp(scene);
      for (uint32_t i = 0; i < scene.object_count; ++i) {
        // Only meshes that gained a skeleton are deformed.
        if (scene.objects[i]->skeleton) ApplySkeleton(*scene.objects[i]);
      }
    }
  }
}

}  // namespace
}  // namespace scenefiles
