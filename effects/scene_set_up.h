// What the effects that play LightWave scenes share: loading a scene with
// the placeholder message on failure, the flare picture for the lights that
// carry a lens flare, and a Renderer for the frame buffer.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "engine3d/renderer.h"
#include "engine3d/scene.h"

namespace effects {

// Creates the Scene (own SurfaceList) and loads the scene file into it. When
// the load fails the message box (text, caption) is shown and the Scene keeps
// what was read. Then prepares it and gives every light with a lens flare
// the flare picture (when "data\flare.tga" could be loaded).
void LoadEffectScene(engine3d::Scene& scene, uint32_t object_capacity, std::string_view name,
                     const char* message_text, const char* message_caption);

// The flare picture, loaded on first use (empty, with the reason on stderr,
// when the file is missing or refused).
const resources::Picture& FlarePicture();

// Loads a LightWave object (without its surfaces) into `mesh`. A file that is
// missing or refused is named with the reason on stderr and the mesh is left
// as the loader left it; returns whether it loaded.
bool LoadEffectObject(engine3d::SceneObject& mesh, std::string_view name);

// A Renderer drawing the Scene into the frame buffer (400 x 300, 32 bits)
// with the depth and shading modes given, its Surfaces' textures at
// 256 x 256 and sort buffers for the Scene's objects.
std::unique_ptr<engine3d::Renderer> MakeFrameRenderer(engine3d::Scene& scene, uint32_t depth_mode,
                                                      uint32_t shading_mode);

}  // namespace effects
