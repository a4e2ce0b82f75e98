// Small sound-synthesis helpers for the generator's samples: a seeded noise
// source, band-limited oscillators, one-pole filters, and the conversion of
// float signals (-1..1) into 8- or 16-bit sample frames. Everything is
// deterministic: the same calls give the same bytes.
#pragma once

#include <cstdint>
#include <vector>

namespace datagen {

// xorshift32 noise; one generator per sound so that sounds do not depend on
// the order in which they are made.
class Noise {
 public:
  explicit Noise(uint32_t seed) : state_(seed ? seed : 1) {}
  uint32_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
  }
  float Uniform() { return float(Next() >> 8) / float(1 << 23) - 1.0f; }  // -1..1

 private:
  uint32_t state_;
};

using Signal = std::vector<float>;

// One cycle of `length` frames built from harmonics: amplitude[k] is the
// level of harmonic k + 1 (sine phase). Band-limited by construction.
Signal AdditiveCycle(const std::vector<float>& amplitude, int length);
// Harmonic levels of a saw (1/k) or a square (odd 1/k), up to `count`.
std::vector<float> SawHarmonics(int count);
std::vector<float> SquareHarmonics(int count);

// Band-limited saw at any frequency (Hz) at rate `rate`, `frames` long,
// starting at `phase` cycles: harmonics stop below rate / 2.
Signal Saw(double frequency, double rate, int frames, double phase = 0);

void LowPass(Signal& s, double cutoff, double rate);   // one pole
void HighPass(Signal& s, double cutoff, double rate);  // one pole
// Multiplies by exp(-t / tau) with t in seconds, after a linear attack.
void Decay(Signal& s, double rate, double attack, double tau);
void Normalise(Signal& s, float peak);
// Smooth soft clipping that keeps small values unchanged.
void Saturate(Signal& s, float drive);

// Frames for an XM sample: 16-bit full range, or 8-bit -128..127, rounded.
std::vector<int16_t> ToFrames(const Signal& s, bool sixteen_bit);

// Relative note and finetune (1/128 semitone) that make the XM note C-4 sound
// at 261.63 Hz for a sample stored at `rate` whose waveform has pitch
// `frequency` at that rate.
struct Tuning {
  int8_t relative_note = 0;
  int8_t finetune = 0;
};
Tuning TuneTo(double frequency, double rate);

}  // namespace datagen
