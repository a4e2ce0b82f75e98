#include "effects/scene_set_up.h"

#include <cstdio>
#include <string>

#include "display/frame_buffer.h"
#include "platform/platform.h"
#include "resources/file_reader.h"
#include "resources/picture.h"
#include "scenefiles/object_loader.h"
#include "scenefiles/scene_loader.h"
#include "scenefiles/scene_update.h"

namespace effects {

const resources::Picture& FlarePicture() {
  static resources::Picture flare;
  static bool loaded = false;
  if (!loaded) {
    loaded = true;
    // Optional: without the file the lights simply have no flare; the reason
    // is still given on one line, like every other picture left out.
    resources::LoadSetUpPicture(flare, "data\\flare.tga", 32);
  }
  return flare;
}

void LoadEffectScene(engine3d::Scene& scene, uint32_t object_capacity, std::string_view name,
                     const char* message_text, const char* message_caption) {
  engine3d::CreateScene(scene, object_capacity, nullptr);
  std::string error;
  if (!scenefiles::LoadScene(scene, name, &error)) {
    const std::string missing = resources::OpenFailure(name);
    if (!missing.empty()) error = missing;
    std::fprintf(stderr, "kavlan: %.*s: %s\n", int(name.size()), name.data(), error.c_str());
    platform::ShowMessage(message_text, message_caption);
  }
  scenefiles::PrepareScene(scene);

  // The scene files mark lens flares, but nothing else gives a light its
  // picture: every flared light gets the one flare picture, when there is one.
  const resources::Picture& flare = FlarePicture();
  if (flare.pixels == nullptr || flare.bits_per_pixel != 32) return;
  for (uint32_t i = 0; i < scene.object_count; ++i) {
    engine3d::SceneObject* object = scene.objects[i];
    if (object != nullptr && object->kind == engine3d::kLight && object->lens_flare != 0) {
      object->flare_picture = &flare;
    }
  }
}

bool LoadEffectObject(engine3d::SceneObject& mesh, std::string_view name) {
  std::string error;
  if (scenefiles::LoadObject(mesh, name, false, &error)) return true;
  // The loader says only "cannot open"; the reader knows why (not in the pack,
  // no such file on disk, ...).
  const std::string missing = resources::OpenFailure(name);
  if (!missing.empty()) error = missing;
  std::fprintf(stderr, "kavlan: %.*s: %s; the object is left empty\n", int(name.size()),
               name.data(), error.c_str());
  return false;
}

std::unique_ptr<engine3d::Renderer> MakeFrameRenderer(engine3d::Scene& scene, uint32_t depth_mode,
                                                      uint32_t shading_mode) {
  resources::Picture& frame = display::FramePicture();
  engine3d::RendererSetup setup;
  setup.frame_buffer = frame.Pixels32();
  setup.width = uint32_t(frame.width);
  setup.height = uint32_t(frame.height);
  setup.bits_per_pixel = 32;
  setup.depth_mode = depth_mode;
  setup.shading_mode = shading_mode;
  setup.smooth = 0;
  std::unique_ptr<engine3d::Renderer> renderer = engine3d::CreateRenderer();
  engine3d::Configure(*renderer, setup);
  engine3d::SetScene(*renderer, scene);
  if (scene.surfaces != nullptr) engine3d::SetSurfaces(*renderer, *scene.surfaces);
  engine3d::MakeSortBuffers(*renderer);
  return renderer;
}

}  // namespace effects
