// Writes XM modules: the record of a module as it is composed, and the byte
// layout (packed patterns, delta-coded samples) that players read.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace datagen {

// One pattern cell as the tracker shows it. Notes: 0 none, 1..96 (C-0..B-7),
// 97 key off. Instruments count from 1. Effects use the file's numbering
// (0..9, A = 10, ... W = 32); for Exy the parameter holds both nibbles.
struct XmCell {
  uint8_t note = 0;
  uint8_t instrument = 0;
  uint8_t volume = 0;  // volume column byte: 0x10..0x50 volume, 0x60.. commands
  uint8_t effect = 0;
  uint8_t param = 0;
};

struct XmPattern {
  int rows = 64;  // 1..256
  std::vector<XmCell> cells;  // rows x channels, row-major
};

// Envelope points are (tick, value 0..64). Sustain and loop points are
// indexes into the points; -1 leaves the feature off.
struct XmEnvelope {
  std::vector<std::pair<uint16_t, uint16_t>> points;  // at most 12
  int sustain = -1;
  int loop_start = -1;
  int loop_end = -1;
  bool enabled() const { return !points.empty(); }
};

enum class XmLoop : uint8_t { kNone = 0, kForward = 1, kPingPong = 2 };

struct XmSample {
  std::string name;                // at most 22 characters
  std::vector<int16_t> frames;     // -128..127 for 8-bit, full range for 16-bit
  bool sixteen_bit = false;
  XmLoop loop = XmLoop::kNone;
  uint32_t loop_start = 0;         // frames
  uint32_t loop_length = 0;        // frames
  uint8_t volume = 64;             // 0..64
  int8_t finetune = 0;             // 1/128 semitone
  uint8_t panning = 128;           // 0..255
  int8_t relative_note = 0;        // semitones added to every note
};

struct XmInstrument {
  std::string name;                // at most 22 characters
  std::vector<XmSample> samples;   // at most 16
  std::array<uint8_t, 96> note_map{};  // sample index for each note 1..96
  XmEnvelope volume_envelope;
  XmEnvelope panning_envelope;
  uint8_t vibrato_type = 0;        // 0 sine, 1 square, 2 ramp down, 3 ramp up
  uint8_t vibrato_sweep = 0;
  uint8_t vibrato_depth = 0;
  uint8_t vibrato_rate = 0;
  uint16_t fadeout = 0;
};

struct XmModule {
  std::string name;                // at most 20 characters
  int channels = 8;                // even, 2..32
  bool linear_frequencies = true;
  int speed = 6;                   // ticks per row
  int bpm = 125;
  int restart = 0;                 // order to continue at after the last
  std::vector<uint8_t> orders;     // pattern numbers, at most 256
  std::vector<XmPattern> patterns;
  std::vector<XmInstrument> instruments;
};

// The module as XM bytes (version 1.04 layout, 276-byte header).
std::vector<uint8_t> WriteXm(const XmModule& module);

}  // namespace datagen
