/*
 * Builds deterministic audio for the generator by summing sine harmonics into oscillators, running
 * one-pole filters and envelopes in place over float signals, and finally rounding them to integer
 * frames with an XM tuning. Callers build a Signal, shape it and Normalise it before ToFrames,
 * which clips anything beyond ±1.
 */
#include "tools/datagen/synth.h"

#include <algorithm>
#include <cmath>

namespace datagen {
namespace {
constexpr double kTwoPi = 6.283185307179586;
}

Signal AdditiveCycle(const std::vector<float>& amplitude, int length) {
  Signal out(size_t(length), 0.0f);
  for (size_t k = 0; k < amplitude.size(); ++k) {
    if (amplitude[k] == 0.0f) continue;
    for (int i = 0; i < length; ++i) {
      // Harmonic k + 1 completes k + 1 whole periods in the cycle, so the last frame leads back
      // into the first without a step.
      out[size_t(i)] += amplitude[k] * float(std::sin(kTwoPi * double(k + 1) * i / length));
    }
  }
  return out;
}

std::vector<float> SawHarmonics(int count) {
  std::vector<float> a(static_cast<size_t>(count));
  for (int k = 0; k < count; ++k) a[size_t(k)] = 1.0f / float(k + 1);
  return a;
}

std::vector<float> SquareHarmonics(int count) {
  std::vector<float> a(size_t(count), 0.0f);
  for (int k = 0; k < count; k += 2) a[size_t(k)] = 1.0f / float(k + 1);
  return a;
}

Signal Saw(double frequency, double rate, int frames, double phase) {
  Signal out(size_t(frames), 0.0f);
  // Harmonics run up to half the rate: a 261.6 Hz saw at 16726 Hz gets int(31.97) = 31 of them,
  // the top one at 8110 Hz; any frequency still gets at least one.
  const int harmonics = std::max(1, int(rate / 2 / frequency));
  for (int k = 1; k <= harmonics; ++k) {
    const double w = kTwoPi * frequency * k / rate;
    const double p = kTwoPi * phase * k;
    for (int i = 0; i < frames; ++i) out[size_t(i)] += float(std::sin(w * i + p) / k);
  }
  return out;
}

void LowPass(Signal& s, double cutoff, double rate) {
  // One-pole smoothing factor: for 2400 Hz at 16726 Hz it is about 0.59. The state starts at zero,
  // so output rises from silence.
  const float a = float(1.0 - std::exp(-kTwoPi * cutoff / rate));
  float y = 0;
  for (float& v : s) v = y += a * (v - y);
}

void HighPass(Signal& s, double cutoff, double rate) {
  Signal low = s;
  LowPass(low, cutoff, rate);
  for (size_t i = 0; i < s.size(); ++i) s[i] -= low[i];
}

void Decay(Signal& s, double rate, double attack, double tau) {
  for (size_t i = 0; i < s.size(); ++i) {
    const double t = double(i) / rate;
    const double rise = attack > 0 ? std::min(1.0, t / attack) : 1.0;
    s[i] *= float(rise * std::exp(-t / tau));
  }
}

void Normalise(Signal& s, float peak) {
  float top = 0;
  for (float v : s) top = std::max(top, std::fabs(v));
  if (top > 0) for (float& v : s) v *= peak / top;
}

void Saturate(Signal& s, float drive) {
  // Slope is 1 near zero and the output never exceeds 1 / drive in size, so callers normalise
  // afterwards.
  for (float& v : s) v = float(std::tanh(drive * v) / drive);
}

std::vector<int16_t> ToFrames(const Signal& s, bool sixteen_bit) {
  const float scale = sixteen_bit ? 32767.0f : 127.0f;
  std::vector<int16_t> out(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    const float v = std::clamp(s[i], -1.0f, 1.0f) * scale;
    out[i] = int16_t(std::lround(v));
  }
  return out;
}

Tuning TuneTo(double frequency, double rate) {
  // At C-4 an XM sample plays at 8363 Hz times 2^(relative note / 12).
  const double semitones = 12.0 * std::log2(261.6255653 * rate / (frequency * 8363.0));
  // Example: the bass's 128-frame cycle at 16726 Hz has pitch 130.67 Hz, giving about 24.019
  // semitones, so note 24 and fine round(0.019 × 128) = 2.
  int note = int(std::lround(semitones));
  int fine = int(std::lround((semitones - note) * 128.0));
  if (fine > 127) { ++note; fine -= 128; }
  if (fine < -128) { --note; fine += 128; }
  return {int8_t(note), int8_t(fine)};
}

}  // namespace datagen
