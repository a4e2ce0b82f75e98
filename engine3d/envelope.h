// Envelope: one animated quantity (a motion channel, a light's intensity, a
// spot's cone, a camera's zoom) as keys on integer frames, evaluated at a
// fractional frame into three floats.
//
// Only the records live here, beside the scene records that embed them; the
// scene files read and evaluate them.
#pragma once

#include <cstdint>

#include "engine3d/vector3.h"

namespace engine3d {

struct EnvelopeKey {
  Vector3 value;
  float continuity;
  float tension;
  float bias;
  int32_t linear;  // non-zero: the segment that ends at this key is straight
  int32_t frame;
};

enum EnvelopeEnd : uint32_t {
  kEnvelopeReset = 0,   // past the last key: the reset value
  kEnvelopeStop = 1,    // past the last key: the last key's value
  kEnvelopeRepeat = 2,  // past the last key: from the start again
};

struct Envelope {
  uint32_t key_count;
  uint32_t end_behaviour;  // an EnvelopeEnd
  EnvelopeKey* keys;       // key_count keys from the Scene's pool, or null
  Vector3 value;           // the result of the last evaluation
};

}  // namespace engine3d
