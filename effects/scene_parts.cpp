/*
 * Plays the two loaded LightWave scenes as timeline parts. ScenePartsSetUp loads both scenes into
 * file-local PlayedScene slots and gives each a Renderer on the frame picture. FirstScenePart and
 * SecondScenePart hand their slot to PlayScene. PlayScene runs ScenePart on that slot, or, when
 * the slot has no Renderer, on a one-object empty scene built on first need. ScenePart drives
 * RunPartUntilCode with DrawSceneFrame.
 */
#include "effects/scene_parts.h"

#include <memory>

#include "display/frame_buffer.h"
#include "display/frame_loop.h"
#include "display/frame_routines.h"
#include "effects/part_loop.h"
#include "effects/scene_set_up.h"
#include "engine3d/raster_target.h"
#include "music/sync.h"
#include "scenefiles/scene_update.h"

namespace effects {
namespace {

// PlayScene takes a null renderer to mean the scene was never set up.
struct PlayedScene {
  engine3d::Scene scene;
  std::unique_ptr<engine3d::Renderer> renderer;
};
PlayedScene main_scene;
PlayedScene second_scene;

void SetView(engine3d::Scene& scene) {
  scene.viewport_width = 400.0f;
  scene.viewport_height = 300.0f;
  scene.zoom = 320.0f;
  scene.time = 0.0f;
}

// A part on a scene that was never set up shows black frames until its code.
int32_t PlayScene(PlayedScene& played) {
  if (!played.renderer) {
    // The fallback scene and renderer are built once and kept as statics, so both scene parts
    // share them.
    static engine3d::Scene empty;
    static std::unique_ptr<engine3d::Renderer> none;
    if (!none) {
      engine3d::CreateScene(empty, 1, nullptr);
      none = MakeFrameRenderer(empty, engine3d::kDepthTested, 1);
    }
    return ScenePart(kScenePartCode, empty, *none);
  }
  return ScenePart(kScenePartCode, played.scene, *played.renderer);
}

}  // namespace

void ScenePartsSetUp() {
  // Each scene has room for 10 objects. A failed load shows the message box, but the scene is
  // still prepared and used.
  LoadEffectScene(main_scene.scene, 10, "data\\odlar\\main.lws", "asdasd", "asdas");
  LoadEffectScene(second_scene.scene, 10, "data\\odlar\\second.lws", "asdasd", "asdas");
  SetView(main_scene.scene);
  SetView(second_scene.scene);
  // The renderers are made after SetView and draw into the frame picture.
  main_scene.renderer = MakeFrameRenderer(main_scene.scene, engine3d::kDepthTested, 1);
  second_scene.renderer = MakeFrameRenderer(second_scene.scene, engine3d::kDepthTested, 1);
}

float SceneFrameAt(const engine3d::Scene& scene, float t) {
  // The factor is about 1/70: at 30 frames per second, part time 70 gives frame 30 and 140 gives
  // frame 60.
  return t * scene.frames_per_second * 0.014285714f;
}

void DrawSceneFrame(resources::Picture& frame, engine3d::Scene& scene,
                    engine3d::Renderer& renderer, float t) {
  display::FillBytes(frame.pixels, 0, size_t(frame.width) * size_t(frame.height) * 4);
  // Set on every frame, since other parts also call SetRasterTarget.
  engine3d::SetRasterTarget(400, 300, 32);
  scene.time = SceneFrameAt(scene, t);
  // The time is set before the update, the camera is set up after it, and the render uses that
  // same time.
  scenefiles::UpdateScene(scene, -1, nullptr);
  scenefiles::CameraSetUp(scene);
  engine3d::RenderFrame(renderer, scene.time);
}

int32_t ScenePart(int code, engine3d::Scene& scene, engine3d::Renderer& renderer) {
  return RunPartUntilCode(code, [&scene, &renderer](resources::Picture& frame, float t) {
    DrawSceneFrame(frame, scene, renderer, t);
  });
}

int32_t FirstScenePart() { return PlayScene(main_scene); }
int32_t SecondScenePart() { return PlayScene(second_scene); }

engine3d::Scene& MainScene() { return main_scene.scene; }
engine3d::Scene& SecondScene() { return second_scene.scene; }
// These are null until ScenePartsSetUp has run.
engine3d::Renderer* MainRenderer() { return main_scene.renderer.get(); }
engine3d::Renderer* SecondRenderer() { return second_scene.renderer.get(); }

}  // namespace effects
