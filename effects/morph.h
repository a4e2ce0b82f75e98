// The morphing rotator in the wire scene: a loaded LightWave scene whose
// camera the effect spins by code, and in front of it a mesh that morphs
// continuously between three shapes, turned, squashed, projected and drawn
// with a texture plus an environment map.
//
// MorphPart blackens the frame, drains its code, then draws a morph frame
// per frame; the frame in which the code arrives is still drawn and
// presented, and the part ends after it.
#pragma once

#include <array>
#include <cstdint>

#include "engine3d/scene.h"
#include "resources/picture.h"

namespace effects {

inline constexpr int kMorphPartCode = 12;

struct MorphPictures {
  resources::Picture texture;      // "data\morph\morph_tmap.tga", 256 x 256
  resources::Picture environment;  // "data\morph\morph_emap.tga", 256 x 256
};
extern MorphPictures morph_pictures;

// Loads the wire scene ("asdasd" / "asd7as" on a failed load) with its
// Renderer (no depth buffer, unlit), the "cubesurface" Surface, the two
// pictures and the morph Scene: the rotator and its three targets.
void MorphSetUp();

// The weights of the three targets at part time t (u = t + 2800): three
// sine waves of different speeds, each (sin + 1) x 100, over their sum.
std::array<float, 3> MorphWeights(float t);

// Point i and point normal i of the rotator := the weighted sum of point i
// and point normal i of the targets (normals not renormalised), for the
// rotator's point count.
void BlendMorphTargets(const std::array<float, 3>& weights,
                       const std::array<const engine3d::SceneObject*, 3>& targets,
                       engine3d::SceneObject& rotator);

// The squash of the morph: x and y times 130 / (z + 150).
void ProjectMorphPoint(engine3d::Point& point);

// Draws the wire scene, then the rotator for part time t. Returns 1.
int32_t MorphFrame(resources::Picture& frame, float t);

// The rotator (null before MorphSetUp).
engine3d::SceneObject* MorphRotator();

// The part: runs frames until `code` or Escape; returns the Escape state.
int32_t MorphPart(int code);

}  // namespace effects
