// The XM file's records as they are stored, apart from the play-time song of
// xm_module.h. All numbers are little-endian. Every record starts with the
// size it has in this file (the module header's size counts from offset 60),
// so a file written with shorter or longer records is read by that size, and
// the fields below are the ones a record of at least the minimum size holds.
//
// The readers fill a record from a ByteReader placed at the record's start
// and move it past the fields they read; they check nothing but the bounds.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "resources/byte_reader.h"

namespace music::xm {

inline constexpr char kSignature[] = "Extended Module: ";
inline constexpr size_t kSignatureLength = 17;

// At offset 0 of the file.
struct ModuleHeader {
  static constexpr size_t kNameAt = 17;
  static constexpr size_t kHeaderSizeAt = 60;  // where header_size counts from
  static constexpr size_t kSongLengthAt = 64;
  static constexpr size_t kRestartAt = 66;
  static constexpr size_t kChannelsAt = 68;
  static constexpr size_t kBpmAt = 78;
  static constexpr size_t kOrdersAt = 80;
  static constexpr size_t kFixedSize = 64;        // up to and including header_size
  static constexpr uint32_t kMinHeaderSize = 20;  // header_size .. bpm
  static constexpr size_t kOrderTableSize = 256;

  std::array<char, kSignatureLength> signature{};  // "Extended Module: "
  std::string name;                  // 20 bytes at 17, NUL-padded
  uint8_t marker = 0;                // at 37: 0x1A
  std::string tracker_name;          // 20 bytes at 38
  uint16_t version = 0;              // at 58: 0x0104
  uint32_t header_size = 0;          // at 60: bytes from 60 on, this field included
  uint16_t song_length = 0;          // at 64: orders played
  uint16_t restart_position = 0;     // at 66
  uint16_t channel_count = 0;        // at 68
  uint16_t pattern_count = 0;        // at 70
  uint16_t instrument_count = 0;     // at 72
  uint16_t flags = 0;                // at 74: bit 0 linear frequency table
  uint16_t speed = 0;                // at 76: initial ticks per row
  uint16_t bpm = 0;                  // at 78: initial tempo
  std::array<uint8_t, kOrderTableSize> orders{};  // at 80: header_size - 20 bytes (at most
                                                  // 256) stored, the rest 0
};

// The first kFixedSize bytes (signature .. header_size).
void ReadModuleStart(resources::ByteReader& in, ModuleHeader& header);
// From offset 64 on: song_length .. bpm and the stored orders; `in` holds
// the header from offset 60, header_size bytes.
void ReadModuleFields(resources::ByteReader& in, ModuleHeader& header);

// Before each pattern's packed data.
struct PatternHeader {
  static constexpr size_t kRowsAt = 5;
  static constexpr uint32_t kMinSize = 9;

  uint32_t header_size = 0;  // at 0: the packed data follows at this offset
  uint8_t packing = 0;       // at 4: always 0
  uint16_t rows = 0;         // at 5: 1..256
  uint16_t packed_size = 0;  // at 7: bytes of packed data; 0 = every row empty
};

void ReadPatternHeader(resources::ByteReader& in, PatternHeader& header);

// An envelope as stored: its points in one place, its counts and flags
// spread over the instrument header.
struct EnvelopeFields {
  static constexpr int kPoints = 12;
  std::array<uint16_t, 2 * kPoints> points{};  // tick, value pairs
  uint8_t point_count = 0;
  uint8_t sustain_point = 0;
  uint8_t loop_start_point = 0;
  uint8_t loop_end_point = 0;
  uint8_t type = 0;  // bit 0 on, bit 1 sustain, bit 2 loop
};

// Before each instrument's sample headers.
struct InstrumentHeader {
  static constexpr size_t kSampleCountAt = 27;
  static constexpr size_t kSampleHeaderSizeAt = 29;
  static constexpr size_t kPointCountAt = 225;    // + 1 for panning
  static constexpr size_t kSustainPointAt = 227;  // + 3 for panning
  static constexpr size_t kLoopStartPointAt = 228;
  static constexpr size_t kLoopEndPointAt = 229;
  static constexpr uint32_t kMinSize = 29;              // up to the sample count
  static constexpr uint32_t kMinSizeWithSamples = 241;  // up to the fadeout

  uint32_t header_size = 0;   // at 0: the sample headers follow at this offset
  std::string name;           // 22 bytes at 4
  uint8_t type = 0;           // at 26
  uint16_t sample_count = 0;  // at 27: 0..16
  // With samples only:
  uint32_t sample_header_size = 0;     // at 29
  std::array<uint8_t, 96> sample_map{};  // at 33: sample for notes 1..96
  EnvelopeFields volume;   // points at 129, count 225, sustain/loop 227..229, type 233
  EnvelopeFields panning;  // points at 177, count 226, sustain/loop 230..232, type 234
  uint8_t vibrato_type = 0;   // at 235
  uint8_t vibrato_sweep = 0;  // at 236
  uint8_t vibrato_depth = 0;  // at 237
  uint8_t vibrato_rate = 0;   // at 238
  uint16_t fadeout = 0;       // at 239
};

// header_size .. sample_count.
void ReadInstrumentStart(resources::ByteReader& in, InstrumentHeader& header);
// sample_header_size .. fadeout, right after ReadInstrumentStart.
void ReadInstrumentSampleFields(resources::ByteReader& in, InstrumentHeader& header);

// One per sample, all of an instrument's headers before its sample data.
struct SampleHeader {
  static constexpr size_t kLoopStartAt = 4;
  static constexpr uint32_t kMinSize = 40;

  uint32_t length = 0;       // at 0: bytes of sample data
  uint32_t loop_start = 0;   // at 4: bytes
  uint32_t loop_length = 0;  // at 8: bytes
  uint8_t volume = 0;        // at 12: 0..64
  int8_t finetune = 0;       // at 13
  uint8_t type = 0;          // at 14: bits 0-1 loop (1 forward, 2 ping-pong), bit 4 16-bit
  uint8_t panning = 0;       // at 15
  int8_t relative_note = 0;  // at 16: semitones
  uint8_t reserved = 0;      // at 17
  std::string name;          // 22 bytes at 18
};

void ReadSampleHeader(resources::ByteReader& in, SampleHeader& header);

}  // namespace music::xm
