// Period arithmetic and the fixed tables of the replay engine.
#pragma once

#include <array>
#include <cstdint>

namespace music {

constexpr int kMinPeriod = 10;
constexpr int kMaxPeriod = 10000;
constexpr int kNearestNoteEntries = 10000;

// Amiga periods for note indexes 0..120 at finetune 0: 1712 at index 48 (C-4),
// each lower octave doubled, each higher octave halved with truncation.
const std::array<int, 121>& AmigaPeriods();

// The 32-entry half sine of vibrato and tremolo waveform 0.
extern const std::array<int, 32> kVibratoSine;

// Autovibrato sine: entry i = -round(64 sin(2 pi i / 256)).
const std::array<int, 256>& AutovibratoSine();

// Period of note index n with finetune f (-128..127); linear or Amiga scale.
int NoteToPeriod(int note, int finetune, bool linear);

// Playback rate in Hz for a period sum (not clamped; the caller limits it).
float PeriodToFrequency(int period, bool linear);

// Entry p = the highest note index (0..95) whose Amiga period at finetune 0
// (limited to 9999) is at least p; entry 0 is 0.
class NearestNoteTable {
 public:
  NearestNoteTable();
  int operator[](int period) const;  // periods past 9999 look up 9999

 private:
  std::array<uint16_t, kNearestNoteEntries> notes_{};
};

}  // namespace music
