// Loading the largest real object, one scene update with bones, and one
// frame of the largest object through the render pipeline.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine3d/renderer.h"
#include "engine3d/scene.h"
#include "scenefiles/object_loader.h"
#include "scenefiles/scene_loader.h"
#include "scenefiles/scene_update.h"

namespace {

// The directory comes from the KAVLAN_TESTDATA_DIR macro, which is defined outside this file.
const std::string kLargest = std::string(KAVLAN_TESTDATA_DIR) + "/lightwave/vreng/noma.lwo";

// A missing or unreadable file gives an empty vector. Every caller treats an empty result as "no
// test data".
std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void LoadLargestObject(benchmark::State& state) {
  const auto bytes = ReadFile(kLargest);
  if (bytes.empty()) {
    state.SkipWithError("no test data");
    return;
  }
  uint32_t points = 0, polygons = 0;
  for (auto _ : state) {
    engine3d::Scene scene;
    engine3d::CreateScene(scene, 1, nullptr);
    engine3d::SceneObject* mesh = engine3d::AddObject(scene, "noma", engine3d::kMesh);
    // LoadObjectBytes receives no surface list, so the global is pointed at this scene's list
    // before each load.
    scenefiles::current_surface_list = scene.surfaces;
    if (!scenefiles::LoadObjectBytes(*mesh, bytes, true)) state.SkipWithError("refused");
    // Only the last iteration's counts are kept; the counters below report them.
    points = mesh->point_count;
    polygons = mesh->polygon_count;
  }
  // The scene from the last iteration has been destroyed, so the global must not keep pointing at
  // its surfaces.
  scenefiles::current_surface_list = nullptr;
  // Points and Polygons per second of the whole load (divide by 1000 for
  // per millisecond).
  state.counters["points"] = points;
  state.counters["polygons"] = polygons;
  // kIsRate divides by the elapsed seconds: e.g. 50,000 points over 20 iterations in 0.5 s gives
  // 2,000,000 points per second.
  state.counters["points_rate"] =
      benchmark::Counter(double(points) * double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["polygons_rate"] = benchmark::Counter(
      double(polygons) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(LoadLargestObject)->Unit(benchmark::kMillisecond);

// The largest object with a chain of bones along its height, each turning
// over 60 frames, and a camera: the work of one frame of a skinned scene.
std::string SkinnedScene(int bones) {
  std::string text = "LWSC\n1\n\nLoadObject noma.lwo\nObjectMotion\n9\n1\n0 0 0 0 0 0 1 1 1\n0 0 0 0 0\n"
                     "EndBehavior 1\n";
  for (int b = 0; b < bones; ++b) {
    text += "AddBone\nBoneActive 1\nBoneRestLength 0.15\nBoneRestDirection 0 -90 0\n";
    // Each bone rests 0.15 higher than the one before: bone 3 gets "0.450000", since
    // std::to_string writes six decimals.
    text += "BoneRestPosition 0 " + std::to_string(b * 0.15) + " 0\n";
    if (b > 0) text += "ParentObject " + std::to_string(b) + "\n";
    // Two keys per bone, at frames 0 and 60. The first bone's first key has 0.0 where every later
    // bone has 0.15.
    text += "BoneMotion\n9\n2\n0 " + std::to_string(b == 0 ? 0.0 : 0.15) +
            " 0 0 0 0 1 1 1\n0 0 0 0 0\n0 0 0 20 0 10 1 1 1\n60 0 0 0 0\nEndBehavior 2\n";
  }
  text += "ShowCamera\nCameraMotion\n9\n1\n0 0.8 -3 0 0 0 1 1 1\n0 0 0 0 0\nEndBehavior 1\n"
          "ZoomFactor 3.2\nAddLight\nLightMotion\n9\n1\n0 0 0 30 30 0 1 1 1\n0 0 0 0 0\n"
          "EndBehavior 1\nLgtIntensity 1.0\nLightType 0\n";
  return text;
}

struct Skinned {
  engine3d::Scene scene;
  bool ok = false;
  // The object file is read once. Every object the scene asks for gets those same bytes, and an
  // empty file makes the callback fail, so ok stays false. PrepareScene runs only after a
  // successful load, but the viewport is set either way.
  explicit Skinned(int bones) {
    const auto object = ReadFile(kLargest);
    const std::string text = SkinnedScene(bones);
    engine3d::CreateScene(scene, 4, nullptr);
    scenefiles::SceneLoadOptions options;
    options.objects = [&object](std::string_view, std::vector<uint8_t>& bytes) {
      bytes = object;
      return !object.empty();
    };
    ok = scenefiles::LoadSceneBytes(
        scene, {reinterpret_cast<const uint8_t*>(text.data()), text.size()}, options);
    if (ok) scenefiles::PrepareScene(scene);
    scene.viewport_width = 400;
    scene.viewport_height = 300;
  }
};

void SceneUpdateWithBones(benchmark::State& state) {
  Skinned skinned(int(state.range(0)));
  if (!skinned.ok) {
    state.SkipWithError("no test data");
    return;
  }
  // The loop treats objects[1] as the loaded mesh.
  engine3d::SceneObject& mesh = *skinned.scene.objects[1];
  float frame = 0;
  for (auto _ : state) {
    // Time moves on by 0.5 each iteration, so no two passes pose the same frame; iteration 10 runs
    // at time 5.0.
    skinned.scene.time = frame;
    frame += 0.5f;
    // The order matters: the motions are updated first, then the camera, then the skeleton is
    // applied to the mesh's points.
    scenefiles::UpdateScene(skinned.scene, -1, nullptr);
    scenefiles::CameraSetUp(skinned.scene);
    scenefiles::ApplySkeleton(mesh);
    benchmark::DoNotOptimize(mesh.points[0]);
  }
  state.counters["points"] = mesh.point_count;
}
BENCHMARK(SceneUpdateWithBones)->Arg(1)->Arg(8)->Arg(30)->Unit(benchmark::kMillisecond);

void RenderLargestObject(benchmark::State& state) {
  // No bones here: this benchmark measures rendering alone.
  Skinned skinned(0);
  if (!skinned.ok) {
    state.SkipWithError("no test data");
    return;
  }
  engine3d::Scene& scene = skinned.scene;
  scene.time = 0;
  scenefiles::UpdateScene(scene, -1, nullptr);
  scenefiles::CameraSetUp(scene);
  // The buffer matches the 400 x 300 viewport the constructor set.
  std::vector<uint32_t> frame(400 * 300);
  auto renderer = engine3d::CreateRenderer();
  engine3d::RendererSetup setup;
  setup.frame_buffer = frame.data();
  setup.width = 400;
  setup.height = 300;
  setup.depth_mode = engine3d::kDepthTested;
  setup.smooth = 1;
  engine3d::Configure(*renderer, setup);
  engine3d::SetScene(*renderer, scene);
  engine3d::SetSurfaces(*renderer, *scene.surfaces);
  // All renderer setup happens once, before the loop. Only clearing the frame and RenderFrame are
  // timed.
  engine3d::MakeSortBuffers(*renderer);
  for (auto _ : state) {
    std::fill(frame.begin(), frame.end(), 0u);
    engine3d::RenderFrame(*renderer, 0);
    // Reads the pixel at row 200, column 200 (index 80200), so the render's output is used.
    benchmark::DoNotOptimize(frame[200 * 400 + 200]);
  }
}
BENCHMARK(RenderLargestObject)->Unit(benchmark::kMillisecond);

}  // namespace
