/*
 * Synthesises each instrument of the song's kit into XM samples and instrument settings. Each
 * builder renders a float Signal at the drum or tone rate, shapes and normalises it, converts it
 * through MakeSample or Tuned, then sets loops, volumes, envelopes, fadeout and autovibrato on the
 * result; Hats alone holds two samples chosen by note. Seeded Noise objects keep the output the
 * same on every run, and MakeKit returns the instruments in Instrument enum order.
 */
#include "tools/datagen/synth_kit.h"

#include <cmath>

#include "tools/datagen/synth.h"

namespace datagen {
namespace {

constexpr double kTwoPi = 6.283185307179586;
// Drum rate: C-4 plays a sample stored at four times 8363 Hz as it is.
constexpr double kDrumRate = 8363.0 * 4;
constexpr double kToneRate = 8363.0 * 2;

XmSample MakeSample(const char* name, const Signal& s, bool sixteen_bit, int8_t relative_note) {
  XmSample out;
  out.name = name;
  out.frames = ToFrames(s, sixteen_bit);
  out.sixteen_bit = sixteen_bit;
  out.relative_note = relative_note;
  return out;
}

XmSample Tuned(const char* name, const Signal& s, bool sixteen_bit, double frequency, double rate) {
  const Tuning t = TuneTo(frequency, rate);
  XmSample out = MakeSample(name, s, sixteen_bit, t.relative_note);
  out.finetune = t.finetune;
  return out;
}

XmInstrument Single(const char* name, XmSample sample) {
  XmInstrument ins;
  ins.name = name;
  ins.samples.push_back(std::move(sample));
  return ins;
}

// A pitch-swept sine with a click: the sweep gives the thump.
XmInstrument Kick() {
  const int n = int(kDrumRate * 0.42);
  Signal s(static_cast<size_t>(n));
  double phase = 0;
  Noise noise(0x4B1C);
  for (int i = 0; i < n; ++i) {
    const double t = i / kDrumRate;
    // Pitch falls from 164 Hz toward 44 Hz with a 40 ms time constant; the phase is accumulated
    // frame by frame so the changing frequency still gives a continuous wave.
    const double f = 44.0 + 120.0 * std::exp(-t / 0.04);
    phase += kTwoPi * f / kDrumRate;
    const double body = std::sin(phase) * std::exp(-t / 0.22);
    // The click is 4 ms of noise, about 133 frames, fading linearly from 0.5 to zero.
    const double click = t < 0.004 ? noise.Uniform() * (1.0 - t / 0.004) * 0.5 : 0.0;
    s[size_t(i)] = float(body + click);
  }
  // Saturation rounds off the peaks before Normalise brings the result back to full scale.
  Saturate(s, 1.6f);
  Normalise(s, 1.0f);
  XmInstrument ins = Single("kick", MakeSample("sine sweep", s, true, 24));
  ins.samples[0].volume = 48;
  return ins;
}

// A short tone under filtered noise.
XmInstrument Snare() {
  const int n = int(kDrumRate * 0.34);
  Noise noise(0x5AA2);
  Signal hiss(static_cast<size_t>(n));
  for (float& v : hiss) v = noise.Uniform();
  // The noise is kept between about 900 Hz and 9000 Hz, then decays with a 75 ms time constant
  // after a 1 ms rise.
  HighPass(hiss, 900, kDrumRate);
  LowPass(hiss, 9000, kDrumRate);
  Decay(hiss, kDrumRate, 0.001, 0.075);
  Signal s(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const double t = i / kDrumRate;
    const double tone = std::sin(kTwoPi * (185.0 + 60.0 * std::exp(-t / 0.01)) * t) * std::exp(-t / 0.05);
    s[size_t(i)] = float(0.55 * tone) + 1.3f * hiss[size_t(i)];
  }
  Normalise(s, 1.0f);
  XmInstrument ins = Single("snare", MakeSample("tone and noise", s, true, 24));
  ins.samples[0].volume = 36;
  return ins;
}

// Metallic noise: square waves at unrelated ratios over high-passed noise.
Signal Metal(uint32_t seed, double seconds, double tau, double rate) {
  const int n = int(rate * seconds);
  Noise noise(seed);
  Signal s(static_cast<size_t>(n));
  const double ratios[6] = {2.0, 3.0, 4.16, 5.43, 6.79, 8.21};
  for (int i = 0; i < n; ++i) {
    double v = 0.6 * noise.Uniform();
    // Each square is the sign of a sine at 290 Hz times its ratio, 580 Hz up to about 2381 Hz;
    // their upper harmonics are what survive the 5000 Hz high pass.
    for (double r : ratios) v += 0.12 * (std::sin(kTwoPi * 290.0 * r * i / rate) > 0 ? 1 : -1);
    s[size_t(i)] = float(v);
  }
  HighPass(s, 5000, rate);
  Decay(s, rate, 0.0005, tau);
  Normalise(s, 1.0f);
  return s;
}

XmInstrument Hats() {
  XmInstrument ins;
  ins.name = "hats";
  ins.samples.push_back(MakeSample("closed", Metal(0x0A7E, 0.10, 0.022, kDrumRate), false, 24));
  ins.samples.push_back(MakeSample("open", Metal(0x0BE4, 0.45, 0.14, kDrumRate), false, 12));
  ins.samples[0].volume = 28;
  ins.samples[1].volume = 24;
  // Note indices 60 to 95 pick sample 1, the open hat; its relative note 12 makes C-5 play it at
  // the drum rate, as C-4 does for the closed one.
  for (int note = 60; note < 96; ++note) ins.note_map[size_t(note)] = 1;  // C-5 up
  return ins;
}

XmInstrument Crash() {
  Signal s = Metal(0xC4A5, 1.9, 0.55, kToneRate * 2);
  XmInstrument ins = Single("crash", MakeSample("crash", s, false, 24));
  ins.samples[0].volume = 24;
  return ins;
}

// Saw and square with a bright first few cycles, then one looped cycle.
XmInstrument Bass() {
  const int cycle = 128;  // frames of the loop: 130.7 Hz at the tone rate
  const int attack_cycles = 6;
  Signal steady = AdditiveCycle([] {
    std::vector<float> a = SawHarmonics(20);
    std::vector<float> q = SquareHarmonics(20);
    // Index k is harmonic k + 1: the saw and square levels are each rolled off by 1 / (1 + c·k²),
    // which dulls the looped cycle.
    for (size_t k = 0; k < a.size(); ++k) a[k] = 0.6f * a[k] / (1.0f + 0.08f * k * k) + 0.5f * q[k] / (1.0f + 0.05f * k * k);
    return a;
  }(), cycle);
  // Sixty harmonics still fit, since a 128-frame cycle holds up to 64 before reaching half the
  // rate.
  Signal bright = AdditiveCycle(SawHarmonics(60), cycle);
  Signal s;
  for (int c = 0; c < attack_cycles; ++c) {
    // The mix goes 0, 1/6 … 5/6 across the six attack cycles, so the bright cycle fades into the
    // steady one.
    const float mix = float(c) / attack_cycles;
    for (int i = 0; i < cycle; ++i) s.push_back((1 - mix) * 0.8f * bright[size_t(i)] + mix * steady[size_t(i)]);
  }
  s.insert(s.end(), steady.begin(), steady.end());
  Normalise(s, 1.0f);
  XmSample sample = Tuned("saw square", s, true, kToneRate / cycle, kToneRate);
  sample.loop = XmLoop::kForward;
  // Seven cycles in all (896 frames); the loop plays only the last, steady cycle, frames 768 to
  // 895, and being one whole cycle it repeats without a step.
  sample.loop_start = uint32_t(attack_cycles * cycle);
  sample.loop_length = uint32_t(cycle);
  sample.volume = 34;
  XmInstrument ins = Single("bass", std::move(sample));
  ins.volume_envelope.points = {{0, 64}, {8, 50}, {24, 42}, {34, 0}};
  // Sustain holds point 2 (level 42) while the key is down; after release the envelope runs on to
  // zero.
  ins.volume_envelope.sustain = 2;
  ins.fadeout = 2048;
  return ins;
}

// Six detuned saws, softened, looped back and forth so the chorus never
// restarts audibly.
XmInstrument Pad() {
  const double f0 = 261.6255653;
  const int n = int(kToneRate * 1.3);
  Signal s(size_t(n), 0.0f);
  const double detune[6] = {-0.19, -0.11, -0.04, 0.04, 0.12, 0.2};
  for (int v = 0; v < 6; ++v) {
    const double f = f0 * std::pow(2.0, detune[v] / 12.0);
    // Start phases 0.17 cycles apart keep the six saws out of step, and detunes of up to 0.2
    // semitone make them beat against each other.
    const Signal saw = Saw(f, kToneRate, n, 0.17 * v);
    for (int i = 0; i < n; ++i) s[size_t(i)] += saw[size_t(i)];
  }
  LowPass(s, 2400, kToneRate);
  LowPass(s, 3800, kToneRate);
  Normalise(s, 1.0f);
  XmSample sample = Tuned("supersaw", s, true, f0, kToneRate);
  sample.loop = XmLoop::kPingPong;
  sample.loop_start = uint32_t(kToneRate * 0.3);
  // Ping-pong loop from 0.3 s (frame 5017) to the end, 16726 frames long; playing back and forth
  // avoids a jump where the loop turns.
  sample.loop_length = uint32_t(n) - sample.loop_start;
  sample.volume = 22;
  XmInstrument ins = Single("pad", std::move(sample));
  ins.volume_envelope.points = {{0, 0}, {20, 64}, {44, 52}, {80, 0}};
  ins.volume_envelope.sustain = 2;
  // A slow sway across the stereo field, for as long as the note lasts.
  ins.panning_envelope.points = {{0, 32}, {48, 46}, {144, 18}, {192, 32}};
  ins.panning_envelope.loop_start = 0;
  // Looping points 0 to 3 repeats the 192-tick sway; it starts and ends at 32, so each repeat
  // joins without a jump.
  ins.panning_envelope.loop_end = 3;
  ins.vibrato_type = 0;
  ins.vibrato_sweep = 60;
  ins.vibrato_depth = 3;
  ins.vibrato_rate = 6;
  ins.fadeout = 600;
  return ins;
}

// A hollow 8-bit pulse with a quick decay: the arpeggio voice.
XmInstrument Pluck() {
  const int cycle = 64;  // 261.3 Hz at the tone rate
  std::vector<float> a(24, 0.0f);
  // Harmonic levels sin(0.3π·k) / k of a pulse with 0.3 duty; 24 harmonics stay below half the
  // rate in a 64-frame cycle.
  for (int k = 0; k < 24; ++k) a[size_t(k)] = float(std::sin(3.14159265 * 0.3 * (k + 1)) / (k + 1));
  const Signal one = AdditiveCycle(a, cycle);
  Signal s;
  for (int c = 0; c < 4; ++c) s.insert(s.end(), one.begin(), one.end());
  Normalise(s, 1.0f);
  XmSample sample = Tuned("pulse", s, false, kToneRate / cycle, kToneRate);
  sample.loop = XmLoop::kForward;
  sample.loop_start = 0;
  sample.loop_length = uint32_t(s.size());
  sample.volume = 22;
  XmInstrument ins = Single("pluck", std::move(sample));
  // No sustain point: the level falls to zero by tick 40 even while the key is held.
  ins.volume_envelope.points = {{0, 64}, {3, 44}, {10, 20}, {24, 8}, {40, 0}};
  ins.fadeout = 4096;
  return ins;
}

// A bright saw-pulse blend with delayed autovibrato.
XmInstrument Lead() {
  const int cycle = 128;  // 261.3 Hz at the drum rate
  std::vector<float> a = SawHarmonics(48);
  const std::vector<float> q = SquareHarmonics(48);
  for (size_t k = 0; k < a.size(); ++k) a[k] = (0.55f * a[k] + 0.45f * q[k]) / (1.0f + 0.004f * k * k);
  const Signal one = AdditiveCycle(a, cycle);
  Signal s;
  for (int c = 0; c < 2; ++c) s.insert(s.end(), one.begin(), one.end());
  Normalise(s, 1.0f);
  XmSample sample = Tuned("saw pulse", s, true, kDrumRate / cycle, kDrumRate);
  sample.loop = XmLoop::kForward;
  sample.loop_start = 0;
  sample.loop_length = uint32_t(s.size());
  sample.volume = 28;
  XmInstrument ins = Single("lead", std::move(sample));
  ins.volume_envelope.points = {{0, 0}, {2, 64}, {12, 52}, {40, 0}};
  ins.volume_envelope.sustain = 2;
  ins.vibrato_type = 0;
  ins.vibrato_sweep = 40;
  ins.vibrato_depth = 8;
  ins.vibrato_rate = 14;
  ins.fadeout = 1200;
  return ins;
}

// Two-operator FM bell; its tail loops back and forth.
XmInstrument Bell() {
  const double f0 = 523.2511306;
  const int n = int(kToneRate * 0.9);
  Signal s(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const double t = i / kToneRate;
    // The modulation index falls from 3.6 to 1.2 with a 150 ms time constant, so the bell starts
    // bright and mellows; the modulator runs at 3.5 × f0, about 1831 Hz.
    const double index = 1.2 + 2.4 * std::exp(-t / 0.15);
    s[size_t(i)] = float(std::sin(kTwoPi * f0 * t + index * std::sin(kTwoPi * f0 * 3.5 * t)));
  }
  Decay(s, kToneRate, 0.002, 0.9);
  Normalise(s, 1.0f);
  // f0 is stored at the tone rate, so TuneTo gives 12·log2(1) = 0: relative note 0 and finetune 0,
  // and C-4 plays the data at 8363 Hz, an octave down, at 261.63 Hz.
  XmSample sample = Tuned("fm bell", s, false, f0, kToneRate);
  sample.loop = XmLoop::kPingPong;
  // The ping-pong tail starts two thirds in: frame 10035 of 15053, 5018 frames long.
  sample.loop_start = uint32_t(n * 2 / 3);
  sample.loop_length = uint32_t(n) - sample.loop_start;
  sample.volume = 30;
  sample.panning = 96;
  XmInstrument ins = Single("bell", std::move(sample));
  ins.volume_envelope.points = {{0, 64}, {10, 40}, {60, 14}, {140, 0}};
  ins.panning_envelope.points = {{0, 24}, {20, 40}, {60, 32}};
  ins.panning_envelope.sustain = 1;
  ins.fadeout = 800;
  return ins;
}

// Band-passed noise that pulses by a looping volume envelope; slid in pitch
// by the patterns, it rises into the next section.
XmInstrument Sweep() {
  const int n = int(kToneRate * 0.5);
  Noise noise(0x5EE9);
  Signal s(static_cast<size_t>(n));
  for (float& v : s) v = noise.Uniform();
  HighPass(s, 700, kToneRate);
  LowPass(s, 2500, kToneRate);
  Normalise(s, 1.0f);
  XmSample sample = MakeSample("noise", s, false, 0);
  sample.loop = XmLoop::kForward;
  sample.loop_start = 0;
  sample.loop_length = uint32_t(n);
  sample.volume = 24;
  XmInstrument ins = Single("sweep", std::move(sample));
  ins.volume_envelope.points = {{0, 16}, {3, 64}, {6, 30}, {9, 16}};
  ins.volume_envelope.loop_start = 0;
  // The volume loop repeats the nine-tick pulse 16, 64, 30, 16; ending at its start level makes
  // the repeat seamless.
  ins.volume_envelope.loop_end = 3;
  ins.panning_envelope.points = {{0, 8}, {24, 56}, {48, 8}};
  ins.panning_envelope.loop_start = 0;
  ins.panning_envelope.loop_end = 2;
  ins.fadeout = 1500;
  return ins;
}

}  // namespace

std::vector<XmInstrument> MakeKit() {
  // The order must match the Instrument enum, which numbers from kKick = 1.
  return {Kick(), Snare(), Hats(), Crash(), Bass(), Pad(), Pluck(), Lead(), Bell(), Sweep()};
}

}  // namespace datagen
