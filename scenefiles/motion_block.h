// The motion and envelope blocks of scene files, read into Envelopes.
//
// A motion block follows its keyword line (ObjectMotion, BoneMotion, ...):
//
//   9                         channels (ignored)
//   2                         key count N
//   x y z  h p b  sx sy sz    N pairs of lines: the values ...
//   frame linear tension continuity bias     ... and the key's controls
//   EndBehavior 2             optional
//
// An envelope block follows a "Keyword (envelope)" line and has one value a
// key. The line after the keys is always consumed: when it is not an
// EndBehavior line, the end behaviour is 1 and the line stays in the word
// table, where the scene loader tests it against the keywords that follow.
#pragma once

#include "engine3d/scene.h"
#include "scenefiles/scene_text.h"

namespace scenefiles {

// Fills the position (x, -y, z), rotation (pitch, -heading, -bank) and scale
// Envelopes of `owner`, keys from the pool of the owner's Scene. The key
// count is limited to the key lines the file still holds. False when memory
// runs out.
bool ReadMotionBlock(LineSource& lines, WordTable& words, engine3d::SceneObject& owner);

// Fills one Envelope with values (v, 0, 0).
bool ReadEnvelopeBlock(LineSource& lines, WordTable& words, engine3d::Scene& scene,
                       engine3d::Envelope& envelope);

}  // namespace scenefiles
