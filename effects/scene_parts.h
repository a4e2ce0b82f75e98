// The scene parts: two parts of the timeline play LightWave scenes as they
// were animated, "data\odlar\main.lws" and later "data\odlar\second.lws",
// each through its own Renderer (depth buffer, lit, one colour a Polygon).
//
// ScenePart blackens the frame, drains its code, then per frame clears the
// frame, sets the scene to its frame at the part's time (elapsed seconds
// times the scene's frames per second), updates and draws it. The frame in
// which the code arrives is still drawn and presented; the part ends after
// it.
#pragma once

#include <cstdint>

#include "engine3d/renderer.h"
#include "engine3d/scene.h"
#include "resources/picture.h"

namespace effects {

inline constexpr int kScenePartCode = 6;

// Loads both scenes ("asdasd" / "asdas" on a failed load), prepares them and
// makes their Renderers. Called last in the set-up order.
void ScenePartsSetUp();

// The Scene's frame at part time t: t x frames per second x 0.014285714
// (a Scene without FramesPerSecond stays at frame 0).
float SceneFrameAt(const engine3d::Scene& scene, float t);

// One frame: the frame cleared, the Scene at its frame for part time t,
// updated, its camera set up and drawn.
void DrawSceneFrame(resources::Picture& frame, engine3d::Scene& scene,
                    engine3d::Renderer& renderer, float t);

// The part: runs frames until `code` or Escape; returns the Escape state.
int32_t ScenePart(int code, engine3d::Scene& scene, engine3d::Renderer& renderer);

// The timeline's two scene parts, with code 6.
int32_t FirstScenePart();
int32_t SecondScenePart();

// The loaded scenes and their Renderers (null before the set-up).
engine3d::Scene& MainScene();
engine3d::Scene& SecondScene();
engine3d::Renderer* MainRenderer();
engine3d::Renderer* SecondRenderer();

}  // namespace effects
