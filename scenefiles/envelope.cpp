#include "scenefiles/envelope.h"

#include <algorithm>
#include <cmath>

namespace scenefiles {

using engine3d::Envelope;
using engine3d::EnvelopeKey;

namespace {

// The largest key index whose frame is below t, or 0 when there is none.
uint32_t KeyBefore(const Envelope& envelope, double t) {
  uint32_t index = 0;
  for (uint32_t k = 0; k < envelope.key_count; ++k) {
    if (double(envelope.keys[k].frame) < t) index = k;
  }
  return index;
}

void SetValue(Envelope& envelope, float x, float y, float z) { envelope.value = {x, y, z}; }

float Component(const engine3d::Vector3& v, int c) { return c == 0 ? v.x : c == 1 ? v.y : v.z; }

}  // namespace

void EvaluateEnvelope(Envelope& envelope, float time, float reset) {
  const uint32_t count = envelope.key_count;
  if (count == 0 || envelope.keys == nullptr) {
    SetValue(envelope, 0.0f, 0.0f, 0.0f);
    return;
  }
  const EnvelopeKey* keys = envelope.keys;
  if (count == 1) {
    SetValue(envelope, keys[0].value.x, keys[0].value.y, keys[0].value.z);
    return;
  }

  const uint32_t last = count - 1;
  const double last_frame = keys[last].frame;
  double t = time;
  uint32_t i = KeyBefore(envelope, t);
  if (i == last) {
    if (envelope.end_behaviour == engine3d::kEnvelopeReset) {
      SetValue(envelope, reset, reset, reset);
      return;
    }
    if (envelope.end_behaviour == engine3d::kEnvelopeRepeat && last_frame > 0.0) {
      // Take the last key's frame off until t is no longer past it, in one
      // exact step: the remainder, or the last frame itself where the
      // subtractions would land on it. (Subtracting in a loop after a rounded
      // first jump could leave a far time, 1e38 say, with 1e22 steps to go.)
      if (t > last_frame) {
        t = std::fmod(t, last_frame);
        if (t <= 0.0) t += last_frame;
      }
      i = KeyBefore(envelope, t);
    }
  }
  if (i >= last) i = count - 2;

  const EnvelopeKey& k0 = keys[i];
  const EnvelopeKey& k1 = keys[i + 1];
  const EnvelopeKey& kp = keys[i == 0 ? 0 : i - 1];
  const EnvelopeKey& kn = keys[std::min(i + 2, last)];

  const double dt = double(k1.frame) - double(k0.frame);
  if (dt == 0.0) {
    SetValue(envelope, k1.value.x, k1.value.y, k1.value.z);
    return;
  }
  const double u = (std::min(t, double(k1.frame)) - double(k0.frame)) / dt;

  double v0[3], v1[3], vp[3], vn[3], delta[3];
  for (int c = 0; c < 3; ++c) {
    v0[c] = Component(k0.value, c);
    v1[c] = Component(k1.value, c);
    vp[c] = Component(kp.value, c);
    vn[c] = Component(kn.value, c);
    delta[c] = v1[c] - v0[c];
  }

  if (k1.linear != 0) {
    SetValue(envelope, float(v0[0] + delta[0] * u), float(v0[1] + delta[1] * u),
             float(v0[2] + delta[2] * u));
    return;
  }

  const double a0 = (1.0 - k0.tension) * (1.0 + k0.continuity) * (1.0 + k0.bias);
  const double b0 = (1.0 - k0.tension) * (1.0 - k0.continuity) * (1.0 - k0.bias);
  const double a1 = (1.0 - k1.tension) * (1.0 - k1.continuity) * (1.0 + k1.bias);
  const double b1 = (1.0 - k1.tension) * (1.0 + k1.continuity) * (1.0 - k1.bias);

  const double u2 = u * u;
  const double u3 = u2 * u;
  const float h2 = float(3.0 * u2 - 2.0 * u3);
  const float h1 = float(1.0 - h2);
  const float h3 = float(u3 - 2.0 * u2 + u);
  const float h4 = float(u3 - u2);

  // The tangent formulas divide by frame spans around the segment; a span of
  // 0 (keys sharing a frame) falls back to the end-key form.
  const double before = double(k1.frame) - double(kp.frame);
  const double after = double(kn.frame) - double(k0.frame);
  const bool k1_is_last = &k1 == &kn;

  float result[3];
  for (int c = 0; c < 3; ++c) {
    double t0;
    if (k0.frame != 0 && before != 0.0) {
      t0 = (a0 * (v0[c] - vp[c]) + b0 * delta[c]) * dt / before;
    } else {
      t0 = (a0 + b0) * delta[c] * 0.5;
    }
    double t1;
    if (k1_is_last || after == 0.0) {
      t1 = (a1 + b1) * delta[c] * 0.5;
    } else {
      t1 = (a1 * delta[c] + b1 * (vn[c] - v1[c])) * dt / after;
    }
    result[c] = float(h1 * v0[c] + h2 * v1[c] + h3 * t0 + h4 * t1);
  }
  SetValue(envelope, result[0], result[1], result[2]);
}

void SetConstant(Envelope& envelope, float x, float y, float z) {
  if (envelope.keys == nullptr) return;
  envelope.key_count = 1;
  envelope.keys[0].value = {x, y, z};
}

}  // namespace scenefiles
