// Envelopes: LightWave's keyed channels (tension, continuity, bias, linear)
// evaluated at a fractional frame, and the motion and envelope blocks of
// scene files that fill them.
#pragma once

#include <cstdint>

#include "engine3d/envelope.h"

namespace scenefiles {

// Writes the envelope's value at frame `time`. Without keys the value is 0;
// with one key it is that key's value. Past the last key, end behaviour 0
// gives (reset, reset, reset), 2 wraps the time back by the last key's frame
// until it lies within the keys, any other value holds the last key.
//
// Two cases that a well-made file never holds get a defined value: keys on
// one frame (the later key's value) and repeat with a last key at frame 0 or
// below (held like end behaviour 1, since wrapping would never end).
void EvaluateEnvelope(engine3d::Envelope& envelope, float time, float reset);

// One key whose value is (x, y, z). The envelope must already own a key array.
void SetConstant(engine3d::Envelope& envelope, float x, float y, float z);

}  // namespace scenefiles
