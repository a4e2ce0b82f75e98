// The in-memory song that the XM loader builds and the replay engine plays.
//
// Patterns stay in their packed file form with an index of where each row
// starts; instruments own their samples, already delta-decoded into the
// mixer's sample buffers with guard frames for interpolation.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "audio/voice.h"

namespace music {

constexpr int kMaxChannels = 32;
constexpr int kMaxRows = 256;
constexpr int kInstrumentSlots = 256;
constexpr int kMaxSamplesPerInstrument = 16;
constexpr int kMaxEnvelopePoints = 12;
constexpr int kOrderTableSize = 256;
constexpr int kKeyOffNote = 97;

// One channel's entry of a decoded row.
struct PatternCell {
  uint16_t note = 0;        // 0 none, 1..96 notes, 97 key off
  uint16_t effect = 0;      // effect number << 8 | parameter
  uint8_t instrument = 0;   // 1..255, 0 none
  uint8_t volume = 0;       // volume-column byte
};

struct Pattern {
  int channels = 0;
  int rows = 0;                            // 1..256
  int packed_size = 0;                     // bytes of packed data; 0 = all rows empty
  std::vector<uint8_t> data;               // the packed rows as stored in the file
  std::array<uint32_t, kMaxRows> row_start{};  // offset of each row in data (0 until indexed)
};

struct EnvelopePoint {
  uint16_t x = 0;  // tick
  uint16_t y = 0;  // value 0..64
};

struct Envelope {
  std::array<EnvelopePoint, kMaxEnvelopePoints> points{};
  uint8_t point_count = 0;
  uint8_t sustain_point = 0;
  uint8_t loop_start_point = 0;
  uint8_t loop_end_point = 0;
  uint8_t type = 0;             // bit 0 enabled, bit 1 sustain, bit 2 loop
  uint8_t enabled = 0;
  uint8_t sustain_enabled = 0;
  uint8_t loop_enabled = 0;
};

struct InstrumentSample {
  int volume = 0;          // 0..64
  int finetune = 0;        // -128..127
  std::string name;        // up to 22 bytes
  uint8_t panning = 0;     // 0..255
  int relative_note = 0;   // semitones, signed
  int empty = 1;           // 1 until data of nonzero length has been read
  audio::Sample sample;    // what a voice plays
};

struct Instrument {
  std::string name;                       // up to 22 bytes
  std::array<uint8_t, 96> sample_map{};   // sample number for notes 1..96
  int16_t sample_count = 0;
  std::array<std::unique_ptr<InstrumentSample>, kMaxSamplesPerInstrument> samples;
  Envelope volume_envelope;
  Envelope panning_envelope;
  uint8_t vibrato_type = 0;
  uint8_t vibrato_sweep = 0;
  uint8_t vibrato_depth = 0;
  uint8_t vibrato_rate = 0;
  uint16_t fadeout = 0;
  uint8_t empty = 1;  // 1 until read with at least one sample

  Instrument();
};

struct Song {
  std::string name;          // up to 20 bytes
  std::string tracker_name;  // up to 20 bytes
  int length = 0;            // order entries played, 1..256
  int restart_position = 0;  // order to continue at after the last
  int channel_count = 0;     // 1..32
  int pattern_count = 0;
  int instrument_count = 0;
  int linear_frequencies = 1;  // 1 linear, 0 Amiga periods
  int speed = 6;             // initial ticks per row
  int bpm = 125;             // initial tempo
  std::array<uint8_t, kOrderTableSize> orders{};
  std::vector<Pattern> patterns;
  std::vector<Instrument> instruments;  // kInstrumentSlots once loaded
};

// Parses an XM module from size bytes at data into song. Every read is
// checked against size; a malformed module is refused with false and a
// one-line reason (what and at which offset) in *error.
bool LoadSong(const uint8_t* data, size_t size, Song& song, std::string* error);

// Decodes row `row` of a pattern into pattern.channels cells.
void ReadRow(const Pattern& pattern, int row, PatternCell* cells);

}  // namespace music
