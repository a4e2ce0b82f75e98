// The LightWave scene loader with the objects it names served from memory,
// then the scene update with its hierarchy and bones at a few times, and a
// rendered frame.
//
// Input: the scene text, then optionally a line "#OBJECT" followed by the
// bytes of one object file, which every object name the scene gives opens
// (the second path, "c:\temp\...", finds nothing).
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine3d/renderer.h"
#include "engine3d/scene.h"
#include "resources/data_pack.h"
#include "scenefiles/scene_loader.h"
#include "scenefiles/scene_update.h"

namespace {

constexpr std::string_view kObjectMark = "\n#OBJECT\n";
constexpr uint32_t kWidth = 160;
constexpr uint32_t kHeight = 120;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Pictures and objects are never looked up on disk.
  resources::DecodePack(resources::data_pack, {}, "fuzz.dat");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t mark = input.find(kObjectMark);
  const std::string_view text = input.substr(0, mark);
  std::span<const uint8_t> object;
  if (mark != std::string_view::npos)
    object = std::span<const uint8_t>(data + mark + kObjectMark.size(),
                                      size - mark - kObjectMark.size());

  // Room for every line to add an object, as the scene tool makes it.
  const uint32_t lines = 2 + uint32_t(std::count(text.begin(), text.end(), '\n')) +
                         uint32_t(std::count(text.begin(), text.end(), '\r'));
  engine3d::Scene scene;
  if (!engine3d::CreateScene(scene, std::min<uint32_t>(lines, 1u << 16), nullptr)) return 0;
  scenefiles::SceneLoadOptions options;
  options.objects = [object](std::string_view name, std::vector<uint8_t>& bytes) {
    if (name.rfind("c:\\temp\\", 0) == 0) return false;
    bytes.assign(object.begin(), object.end());
    return true;
  };
  std::string error;
  const std::span<const uint8_t> scene_bytes(data, text.size());
  if (!scenefiles::LoadSceneBytes(scene, scene_bytes, options, &error)) {
    if (error.empty()) std::abort();  // a refusal always says why
    return 0;
  }
  scenefiles::PrepareScene(scene);

  std::vector<uint32_t> frame(size_t(kWidth) * kHeight, 0);
  auto renderer = engine3d::CreateRenderer();
  engine3d::RendererSetup setup;
  setup.frame_buffer = frame.data();
  setup.width = kWidth;
  setup.height = kHeight;
  setup.depth_mode = engine3d::kDepthTested;
  setup.smooth = 1;
  scene.viewport_width = float(kWidth);
  scene.viewport_height = float(kHeight);
  if (!engine3d::Configure(*renderer, setup, &error)) return 0;
  engine3d::SetScene(*renderer, scene);
  engine3d::SetSurfaces(*renderer, *scene.surfaces);
  if (!engine3d::MakeSortBuffers(*renderer, &error)) return 0;
  // The first frame, one between keys and one far past the last.
  for (const float time : {0.0f, 17.5f, 100000.0f}) {
    scene.time = time;
    scenefiles::UpdateScene(scene, -1, nullptr);
    if (scene.camera == nullptr) continue;
    scenefiles::CameraSetUp(scene);
    if (time == 17.5f) engine3d::RenderFrame(*renderer, time);
  }
  return 0;
}
