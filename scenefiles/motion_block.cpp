#include "scenefiles/motion_block.h"

#include <algorithm>

#include "scenefiles/trace.h"

namespace scenefiles {

using engine3d::Envelope;
using engine3d::EnvelopeKey;

namespace {

// The key count of the block, no more than the pairs of lines left (and the
// EndBehavior line after them), so a wrong count cannot ask for more keys
// than the file holds.
uint32_t ReadKeyCount(LineSource& lines, WordTable& words) {
  words.Split(lines.Next());  // channel count
  words.Split(lines.Next());
  const uint32_t stated = ReadUnsigned(words[0]);
  return uint32_t(std::min<size_t>(stated, lines.LinesLeft(2 * size_t(stated)) / 2));
}

// Reads the frame and spline controls of key line two into `key`.
void ReadControls(const WordTable& words, EnvelopeKey& key) {
  key.frame = int32_t(ReadUnsigned(words[0]));
  key.linear = TruncateToInteger(ReadSceneFloat(words[1]));
  key.tension = ReadSceneFloat(words[2]);
  key.continuity = ReadSceneFloat(words[3]);
  key.bias = ReadSceneFloat(words[4]);
}

uint32_t ReadEndBehaviour(LineSource& lines, WordTable& words) {
  words.Split(lines.Next());
  if (words[0] != "EndBehavior") return engine3d::kEnvelopeStop;
  return uint32_t(TruncateToInteger(ReadSceneFloat(words[1])));
}

EnvelopeKey* AllocateKeys(engine3d::Scene& scene, uint32_t count) {
  // At least one key, so that a constant can later be set on any Envelope a
  // block filled.
  return scene.pool.AllocateArray<EnvelopeKey>(std::max<uint32_t>(count, 1));
}

}  // namespace

bool ReadMotionBlock(LineSource& lines, WordTable& words, engine3d::SceneObject& owner) {
  if (owner.scene == nullptr) return false;
  const uint32_t count = ReadKeyCount(lines, words);
  EnvelopeKey* position = AllocateKeys(*owner.scene, count);
  EnvelopeKey* rotation = AllocateKeys(*owner.scene, count);
  EnvelopeKey* scale = AllocateKeys(*owner.scene, count);
  if (!position || !rotation || !scale) return false;

  for (uint32_t k = 0; k < count; ++k) {
    words.Split(lines.Next());
    float v[9];
    for (int i = 0; i < 9; ++i) v[i] = ReadSceneFloat(words[i]);
    words.Split(lines.Next());
    EnvelopeKey controls{};
    ReadControls(words, controls);
    position[k] = rotation[k] = scale[k] = controls;
    position[k].value = {v[0], -v[1], v[2]};
    rotation[k].value = {v[4], -v[3], -v[5]};  // pitch, -heading, -bank
    scale[k].value = {v[6], v[7], v[8]};
  }
  const uint32_t end = ReadEndBehaviour(lines, words);
  Envelope* envelopes[] = {&owner.position, &owner.rotation, &owner.scale};
  EnvelopeKey* keys[] = {position, rotation, scale};
  for (int i = 0; i < 3; ++i) {
    envelopes[i]->key_count = count;
    envelopes[i]->keys = keys[i];
    envelopes[i]->end_behaviour = end;
  }
  return true;
}

bool ReadEnvelopeBlock(LineSource& lines, WordTable& words, engine3d::Scene& scene,
                       Envelope& envelope) {
  Trace("Loading Envelope...");
  const uint32_t count = ReadKeyCount(lines, words);
  EnvelopeKey* keys = AllocateKeys(scene, count);
  if (keys == nullptr) return false;
  for (uint32_t k = 0; k < count; ++k) {
    words.Split(lines.Next());
    const float value = float(double(ReadSceneFloat(words[0])) * 1.0);
    words.Split(lines.Next());
    ReadControls(words, keys[k]);
    keys[k].value = {value, 0.0f, 0.0f};
  }
  envelope.end_behaviour = ReadEndBehaviour(lines, words);
  envelope.key_count = count;
  envelope.keys = keys;
  return true;
}

}  // namespace scenefiles
