// Helpers that the mesh effects (metaballs, morph, super wire) share: their
// picture loading, their triangle set-up and the effect sort over a mesh's Polygons.
#pragma once

#include <cstdint>
#include <string_view>

#include "effects/effect_sort.h"
#include "engine3d/scene.h"
#include "engine3d/triangle_setup.h"
#include "resources/picture.h"

namespace effects {

inline constexpr int32_t kEffectTextureSize = 256;

// Loads a picture at its stored size and converts it to 32 bits. A picture
// that cannot be loaded stays empty and is not drawn; stderr gets one line
// naming it.
void LoadFramePicture(resources::Picture& picture, std::string_view name);

// Loads a picture, converts it to 32 bits and resizes it to 256 x 256.
void LoadTexture(resources::Picture& picture, std::string_view name);

// The texels of a 256 x 256, 32-bit picture; null for any other picture, so
// the rasteriser draws nothing with it.
const uint32_t* TexturePixels(const resources::Picture& picture);

// A triangle set-up drawing the 256 x 256 texture into the frame with the
// plain texture filler (0x1), or with the second-texture filler (0x81) when
// an environment picture is given.
engine3d::TriangleSetup TexturedSetup(resources::Picture& frame, const resources::Picture& texture,
                                      const resources::Picture* environment = nullptr);

// The effect sort over the mesh's Polygons 0..polygon count - 1 with the
// given (transformed, not yet projected) points; lines, single points and
// Polygons that name a point beyond the point count are left out.
void SortMesh(EffectSortList& sort, const engine3d::SceneObject& mesh,
              const engine3d::Point* points);

}  // namespace effects
