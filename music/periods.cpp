/*
 * Builds the pitch tables on first use and converts between notes, periods and playback rates on
 * the linear or Amiga scale. AmigaPeriods and AutovibratoSine each fill a function-local static
 * once through a lambda and return it by reference. NoteToPeriod reads the Amiga table, and
 * NearestNoteTable inverts that table into a lookup from period to note.
 */
#include "music/periods.h"

#include <algorithm>
#include <cmath>

namespace music {

const std::array<int, 121>& AmigaPeriods() {
  static const std::array<int, 121> table = [] {
    static constexpr int kOctave4[12] = {1712, 1616, 1524, 1440, 1356, 1280,
                                         1208, 1140, 1076, 1016, 960,  906};
    std::array<int, 121> t{};
    for (int k = 0; k < 12; ++k) {
      t[48 + k] = kOctave4[k];
      // Octaves below 4 double the period and octaves above halve it with truncation. For k = 0,
      // index 0 holds 1712 × 16 = 27392 and index 120 holds 26.
      for (int n = 48 + k - 12; n >= 0; n -= 12) t[n] = t[n + 12] * 2;
      for (int n = 48 + k + 12; n <= 120; n += 12) t[n] = t[n - 12] / 2;
    }
    return t;
  }();
  return table;
}

const std::array<int, 32> kVibratoSine = {0,   24,  49,  74,  97,  120, 141, 161, 180, 197, 212,
                                          224, 235, 244, 250, 253, 255, 253, 250, 244, 235, 224,
                                          212, 197, 180, 161, 141, 120, 97,  74,  49,  24};

const std::array<int, 256>& AutovibratoSine() {
  static const std::array<int, 256> table = [] {
    std::array<int, 256> t{};
    // The minus sign makes the table start by falling: entry 64 is -64 and entry 192 is 64.
    for (int i = 0; i < 256; ++i) t[i] = -int(std::lround(64.0 * std::sin(2.0 * M_PI * i / 256.0)));
    return t;
  }();
  return table;
}

int NoteToPeriod(int note, int finetune, bool linear) {
  // Note 48 at finetune 0 gives 7680 - 3072 = 4608, which PeriodToFrequency turns into 8363 Hz.
  if (linear) return 7680 - note * 64 - finetune / 2;
  const auto& table = AmigaPeriods();
  const int n = std::clamp(note, 0, 119);
  // Integer division truncates toward zero, so finetune -128 gives -1 and -127..127 give 0.
  const int t = finetune / 128;  // -1, 0 (finetune -128 gives -1)
  if (t == 0) return table[n];
  // Below index 0 there is no neighbour; the note's own period stands in.
  if (t < 0) return table[n] + (table[std::max(n - 1, 0)] - table[n]) * -t;
  return table[n] + (table[n + 1] - table[n]) * t;
}

float PeriodToFrequency(int period, bool linear) {
  // A linear period of 4608 gives 8363 Hz, and each 768 below it doubles the rate. The Amiga
  // period 1712 also gives exactly 8363 Hz.
  if (linear) return float(8363.0 * std::pow(2.0, (4608.0 - period) / 768.0));
  return float(14317456.0 / period);
}

NearestNoteTable::NearestNoteTable() {
  const auto& table = AmigaPeriods();
  // Periods fall as the note rises, so a later note overwrites a shared entry. Notes 0..17 all
  // clamp to entry 9999, and note 17 is left there.
  for (int note = 0; note < 96; ++note) notes_[std::min(table[note], kNearestNoteEntries - 1)] = uint16_t(note);
  for (int p = kNearestNoteEntries - 2; p >= 1; --p)
    if (notes_[p] == 0) notes_[p] = notes_[p + 1];
  notes_[0] = 0;
}

int NearestNoteTable::operator[](int period) const {
  // Negative periods read entry 0, which holds note 0.
  return notes_[std::clamp(period, 0, kNearestNoteEntries - 1)];
}

}  // namespace music
