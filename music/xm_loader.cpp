// XM module loader.
//
// The format records the size of each of its structures (module header,
// pattern header, instrument header, sample header); each structure ends
// where its recorded size says, so files written with shorter or longer
// headers load correctly. Every read is checked against the data given, and
// counts that would overflow the player's fixed tables are refused.
#include <algorithm>
#include <cstring>

#include "music/xm_module.h"

namespace music {
namespace {

constexpr char kSignature[] = "Extended Module: ";
constexpr size_t kSignatureLength = 17;
constexpr uint32_t kModuleHeaderStart = 60;
constexpr uint32_t kModuleFieldsSize = 20;     // the size field itself, song length .. BPM
constexpr uint32_t kPatternHeaderMin = 9;
constexpr uint32_t kInstrumentHeaderMin = 29;  // up to the sample count
constexpr uint32_t kInstrumentExtraEnd = 241;  // the fields read when samples follow
constexpr uint32_t kSampleHeaderMin = 40;
constexpr int kMinBpm = 3;
constexpr uint16_t kMaxEnvelopeValue = 64;

// Little-endian reads from a byte span that know where the data ends.
class ByteSpan {
 public:
  ByteSpan(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  bool Has(uint64_t offset, uint64_t count) const {
    return offset <= size_ && count <= size_ - offset;
  }
  const uint8_t* At(uint64_t offset) const { return data_ + offset; }
  uint8_t U8(uint64_t o) const { return data_[o]; }
  uint16_t U16(uint64_t o) const { return uint16_t(data_[o] | data_[o + 1] << 8); }
  uint32_t U32(uint64_t o) const {
    return uint32_t(data_[o]) | uint32_t(data_[o + 1]) << 8 | uint32_t(data_[o + 2]) << 16 |
           uint32_t(data_[o + 3]) << 24;
  }
  std::string Text(uint64_t o, size_t n) const {
    std::string s(reinterpret_cast<const char*>(data_ + o), n);
    s.resize(strnlen(s.c_str(), n));
    return s;
  }
  size_t size() const { return size_; }

 private:
  const uint8_t* data_;
  size_t size_;
};

class Loader {
 public:
  Loader(const uint8_t* data, size_t size, Song& song) : in_(data, size), song_(song) {}

  bool Run() { return Header() && Patterns() && Instruments(); }
  const std::string& error() const { return error_; }

 private:
  bool Fail(uint64_t offset, const std::string& what) {
    error_ = "offset " + std::to_string(offset) + ": " + what;
    return false;
  }
  bool Need(uint64_t offset, uint64_t count, const char* what) {
    if (in_.Has(offset, count)) return true;
    return Fail(offset, std::string(what) + " needs " + std::to_string(count) +
                            " bytes, the file ends " + (offset >= in_.size() ? "before it" : "inside it"));
  }

  bool Header();
  bool Patterns();
  bool IndexRows(Pattern& pattern, uint64_t data_offset);
  bool Instruments();
  bool ReadEnvelope(uint64_t o, int which, Envelope& envelope);
  bool SampleHeader(uint64_t o, InstrumentSample& sample, uint32_t& byte_length);
  bool SampleData(uint64_t o, InstrumentSample& sample, uint32_t byte_length);

  ByteSpan in_;
  Song& song_;
  std::string error_;
  uint64_t offset_ = 0;  // start of the next structure
};

bool Loader::Header() {
  if (!Need(0, kModuleHeaderStart + 4, "module header")) return false;
  if (memcmp(in_.At(0), kSignature, kSignatureLength) != 0)
    return Fail(0, "not an XM module (signature \"Extended Module: \" missing)");
  song_.name = in_.Text(17, 20);
  song_.tracker_name = in_.Text(38, 20);

  const uint32_t header_size = in_.U32(kModuleHeaderStart);
  if (header_size < kModuleFieldsSize)
    return Fail(kModuleHeaderStart, "module header size too small");
  if (!Need(kModuleHeaderStart, uint64_t(header_size), "module header")) return false;

  song_.length = int16_t(in_.U16(64));
  song_.restart_position = int16_t(in_.U16(66));
  song_.channel_count = in_.U16(68) & 0xFF;
  song_.pattern_count = in_.U16(70) & 0xFF;
  song_.instrument_count = in_.U16(72) & 0xFF;
  song_.linear_frequencies = in_.U16(74) & 1;
  song_.speed = in_.U16(76) & 0xFF;
  if (song_.speed == 0) song_.speed = 6;
  song_.bpm = in_.U16(78) & 0xFF;

  if (song_.length < 1 || song_.length > kOrderTableSize) return Fail(64, "bad song length");
  // The format's meaning of a restart position outside the song: start again.
  if (song_.restart_position < 0 || song_.restart_position >= song_.length)
    song_.restart_position = 0;
  if (song_.channel_count < 1 || song_.channel_count > kMaxChannels)
    return Fail(68, "bad channel count (1..32)");
  // The device mixes a tick in one piece into its one-second ring, beside a
  // buffer of output: below 3 BPM a tick (110250 frames at 1) does not fit.
  if (song_.bpm < kMinBpm)
    return Fail(78, "BPM " + std::to_string(song_.bpm) + " is too slow (at least 3: a tick must fit the one-second mix)");

  // Short headers hold only the orders that are used; the rest stay 0.
  const uint32_t order_bytes = std::min<uint32_t>(header_size - kModuleFieldsSize, kOrderTableSize);
  song_.orders.fill(0);
  memcpy(song_.orders.data(), in_.At(80), order_bytes);
  offset_ = uint64_t(kModuleHeaderStart) + header_size;
  return true;
}

bool Loader::Patterns() {
  song_.patterns.resize(song_.pattern_count);
  for (Pattern& pattern : song_.patterns) {
    const uint64_t o = offset_;
    if (!Need(o, kPatternHeaderMin, "pattern header")) return false;
    const uint32_t header_size = in_.U32(o);
    if (header_size < kPatternHeaderMin) return Fail(o, "pattern header size too small");
    pattern.channels = song_.channel_count;
    pattern.rows = in_.U16(o + 5);
    pattern.packed_size = in_.U16(o + 7);
    if (pattern.rows < 1 || pattern.rows > kMaxRows) return Fail(o + 5, "bad row count (1..256)");
    const uint64_t data_offset = o + header_size;
    if (!Need(data_offset, pattern.packed_size, "pattern data")) return false;
    pattern.data.assign(in_.At(data_offset), in_.At(data_offset) + pattern.packed_size);
    pattern.row_start.fill(0);
    if (!IndexRows(pattern, data_offset)) return false;
    offset_ = data_offset + pattern.packed_size;
  }
  return true;
}

// Walks the packed rows once, noting where each starts; the rows must fill
// the packed size exactly.
bool Loader::IndexRows(Pattern& pattern, uint64_t data_offset) {
  if (pattern.packed_size == 0) return true;
  const uint32_t end = uint32_t(pattern.packed_size);
  uint32_t at = 0;
  for (int row = 0; row < pattern.rows; ++row) {
    pattern.row_start[row] = at;
    for (int channel = 0; channel < pattern.channels; ++channel) {
      if (at >= end) return Fail(data_offset + at, "pattern rows run past the packed size");
      const uint8_t b = pattern.data[at++];
      if (b & 0x80) {
        for (int bit = 0; bit < 5; ++bit) at += (b >> bit) & 1;
      } else {
        at += 4;
      }
      if (at > end) return Fail(data_offset + end, "pattern rows run past the packed size");
    }
  }
  if (at != end) return Fail(data_offset + at, "pattern rows do not fill the packed size");
  return true;
}

bool Loader::Instruments() {
  song_.instruments.clear();
  song_.instruments.resize(kInstrumentSlots);
  for (int i = 0; i < song_.instrument_count; ++i) {
    Instrument& instrument = song_.instruments[i];
    const uint64_t o = offset_;
    if (!Need(o, kInstrumentHeaderMin, "instrument header")) return false;
    const uint32_t header_size = in_.U32(o);
    if (header_size < kInstrumentHeaderMin) return Fail(o, "instrument header size too small");
    if (!Need(o, header_size, "instrument header")) return false;
    instrument.name = in_.Text(o + 4, 22);
    const int16_t sample_count = int16_t(in_.U16(o + 27));
    if (sample_count < 0 || sample_count > kMaxSamplesPerInstrument)
      return Fail(o + 27, "bad sample count (0..16)");
    instrument.sample_count = sample_count;
    offset_ = o + header_size;
    if (sample_count == 0) continue;

    if (header_size < kInstrumentExtraEnd) return Fail(o, "instrument header too small for its samples");
    const uint32_t sample_header_size = in_.U32(o + 29);
    if (sample_header_size < kSampleHeaderMin) return Fail(o + 29, "sample header size too small");
    instrument.empty = 0;
    memcpy(instrument.sample_map.data(), in_.At(o + 33), 96);
    if (!ReadEnvelope(o, 0, instrument.volume_envelope) ||
        !ReadEnvelope(o, 1, instrument.panning_envelope))
      return false;
    instrument.vibrato_type = in_.U8(o + 235);
    instrument.vibrato_sweep = in_.U8(o + 236);
    instrument.vibrato_depth = in_.U8(o + 237);
    instrument.vibrato_rate = in_.U8(o + 238);
    instrument.fadeout = in_.U16(o + 239);

    std::array<uint32_t, kMaxSamplesPerInstrument> byte_lengths{};
    for (int s = 0; s < sample_count; ++s) {
      if (!Need(offset_, sample_header_size, "sample header")) return false;
      if (!SampleHeader(offset_, *instrument.samples[s], byte_lengths[s])) return false;
      offset_ += sample_header_size;
    }
    for (int s = 0; s < sample_count; ++s) {
      if (!SampleData(offset_, *instrument.samples[s], byte_lengths[s])) return false;
      offset_ += byte_lengths[s];
    }
  }
  return true;
}

// which: 0 volume, 1 panning.
bool Loader::ReadEnvelope(uint64_t o, int which, Envelope& envelope) {
  const uint64_t points = o + 129 + 48 * which;
  for (int p = 0; p < kMaxEnvelopePoints; ++p) {
    envelope.points[p].x = in_.U16(points + 4 * p);
    // Values above 64 are limited here: the volume and panning formulas are
    // made for 0..64.
    envelope.points[p].y = std::min(in_.U16(points + 4 * p + 2), kMaxEnvelopeValue);
  }
  envelope.point_count = in_.U8(o + 225 + which);
  envelope.sustain_point = in_.U8(o + 227 + 3 * which);
  envelope.loop_start_point = in_.U8(o + 228 + 3 * which);
  envelope.loop_end_point = in_.U8(o + 229 + 3 * which);
  envelope.type = in_.U8(o + 233 + which);
  envelope.enabled = envelope.type & 1;
  envelope.sustain_enabled = (envelope.type >> 1) & 1;
  envelope.loop_enabled = (envelope.type >> 2) & 1;
  const std::string name = which == 0 ? "volume envelope" : "panning envelope";
  if (envelope.enabled) {
    if (envelope.point_count < 1 || envelope.point_count > kMaxEnvelopePoints)
      return Fail(o + 225 + which, name + ": bad point count (1..12)");
    if ((envelope.sustain_enabled && envelope.sustain_point >= kMaxEnvelopePoints) ||
        (envelope.loop_enabled && (envelope.loop_start_point >= kMaxEnvelopePoints ||
                                   envelope.loop_end_point >= kMaxEnvelopePoints)))
      return Fail(o + 227 + 3 * which, name + ": sustain or loop point past the 12 points");
  } else if (envelope.point_count > kMaxEnvelopePoints) {
    envelope.point_count = kMaxEnvelopePoints;  // never evaluated while disabled
  }
  return true;
}

bool Loader::SampleHeader(uint64_t o, InstrumentSample& is, uint32_t& byte_length) {
  byte_length = in_.U32(o);
  uint32_t loop_start = in_.U32(o + 4);
  const uint32_t loop_length = in_.U32(o + 8);
  is.volume = std::min<int>(in_.U8(o + 12), 64);
  is.finetune = int8_t(in_.U8(o + 13));
  const uint8_t type = in_.U8(o + 14);
  is.panning = in_.U8(o + 15);
  is.relative_note = int8_t(in_.U8(o + 16));
  is.name = in_.Text(o + 18, 22);

  int loop_type = type & 3;
  if (loop_type == 3 || loop_length == 0) loop_type = 0;  // no loop, as the format means it
  uint64_t loop_end = uint64_t(loop_start) + loop_length;
  if (loop_type != 0 && loop_end > byte_length) return Fail(o + 4, "sample loop ends past the sample");
  if (loop_type == 0) loop_start = 0, loop_end = 0;
  if (byte_length > in_.size()) return Fail(o, "sample longer than the file");

  const int bits = (type & 0x10) ? 16 : 8;
  const int bytes_per_frame = bits / 8;
  audio::Sample& sample = is.sample;
  sample.length = byte_length / bytes_per_frame;
  sample.loop_start = uint32_t(loop_start / bytes_per_frame);
  sample.loop_end = uint32_t(loop_end / bytes_per_frame);
  // A 16-bit loop of one odd byte rounds to nothing: play it unlooped.
  if (loop_type != 0 && sample.loop_end <= sample.loop_start) loop_type = 0;
  sample.loop_type = audio::LoopType(loop_type);
  sample.bits = bits;
  return true;
}

// Delta-decodes the sample into a new buffer and writes the guard frames
// that interpolation reads at the end of the sample or loop.
template <typename T>
static void DecodeDeltas(const uint8_t* src, T* out, uint32_t frames) {
  T sum = 0;
  for (uint32_t i = 0; i < frames; ++i) {
    T delta;
    memcpy(&delta, src + i * sizeof(T), sizeof(T));  // little-endian host
    sum = T(sum + delta);
    out[i] = sum;
  }
}

template <typename T>
static void WriteGuardFrames(const audio::Sample& s, T* f) {
  switch (s.loop_type) {
    case audio::LoopType::None: f[s.length] = f[s.length - 1]; break;
    case audio::LoopType::Forward: f[s.loop_end] = f[s.loop_start]; break;
    case audio::LoopType::PingPong:
      f[s.loop_end] = f[s.loop_end - 1];
      f[s.loop_end + 1] = f[s.loop_end];
      break;
  }
}

bool Loader::SampleData(uint64_t o, InstrumentSample& is, uint32_t byte_length) {
  if (!Need(o, byte_length, "sample data")) return false;
  audio::Sample& s = is.sample;
  s.pcm = std::make_unique<audio::PcmBuffer>(44100, int(s.length), s.bits, 0, 0);
  s.data_size = uint32_t(s.pcm->data_size);
  if (s.length == 0) return true;
  is.empty = 0;
  if (s.bits == 16) {
    auto* frames = reinterpret_cast<int16_t*>(s.pcm->data);
    DecodeDeltas(in_.At(o), frames, s.length);
    WriteGuardFrames(s, frames);
  } else {
    auto* frames = reinterpret_cast<int8_t*>(s.pcm->data);
    DecodeDeltas(in_.At(o), frames, s.length);
    WriteGuardFrames(s, frames);
  }
  return true;
}

}  // namespace

Instrument::Instrument() {
  for (auto& sample : samples) sample = std::make_unique<InstrumentSample>();
}

bool LoadSong(const uint8_t* data, size_t size, Song& song, std::string* error) {
  if (data == nullptr) {
    if (error) *error = "no data";
    return false;
  }
  Loader loader(data, size, song);
  if (loader.Run()) return true;
  if (error) *error = loader.error();
  return false;
}

void ReadRow(const Pattern& pattern, int row, PatternCell* cells) {
  if (pattern.packed_size == 0 || row < 0 || row >= kMaxRows) {
    for (int c = 0; c < pattern.channels; ++c) cells[c] = PatternCell{};
    return;
  }
  const uint8_t* p = pattern.data.data() + pattern.row_start[row];
  for (int c = 0; c < pattern.channels; ++c) {
    PatternCell& cell = cells[c];
    uint8_t fields[5] = {0, 0, 0, 0, 0};
    const uint8_t b = *p++;
    if (b & 0x80) {
      for (int bit = 0; bit < 5; ++bit)
        if (b & (1 << bit)) fields[bit] = *p++;
    } else {
      fields[0] = b;
      for (int k = 1; k < 5; ++k) fields[k] = *p++;
    }
    cell.note = fields[0] & 0x7F;
    cell.instrument = fields[1];
    cell.volume = fields[2];
    cell.effect = uint16_t(fields[3] << 8 | fields[4]);
  }
}

}  // namespace music
