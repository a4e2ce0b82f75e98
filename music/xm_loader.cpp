// XM module loader: the file's records (xm_format.h) read through a
// ByteReader, checked, and turned into the play-time song.
//
// Each record ends where its recorded size says, so files written with
// shorter or longer records load correctly. Every read is checked against the
// data given, and counts that would overflow the player's fixed tables are
// refused with "what at offset N: expected X, found Y".
#include <algorithm>
#include <cstring>

#include "music/xm_format.h"
#include "music/xm_module.h"
#include "resources/byte_reader.h"

namespace music {
namespace {

using resources::ByteReader;

// The device mixes a tick in one piece into its one-second ring, beside a
// buffer of output: below 3 BPM a tick (110250 frames at 1) does not fit.
constexpr int kMinBpm = 3;
// The volume and panning formulas are made for envelope values 0..64.
constexpr uint16_t kMaxEnvelopeValue = 64;

// Range(1, 256) gives "1..256" for the expected part of a refusal.
std::string Range(int low, int high) { return std::to_string(low) + ".." + std::to_string(high); }

// File bytes shown in a refusal, which stays one line of plain text.
std::string Printable(const char* bytes, size_t count) {
  std::string text(bytes, count);
  // Any byte outside 0x20..0x7E becomes '?'.
  for (char& c : text)
    if (uint8_t(c) < 0x20 || uint8_t(c) > 0x7E) c = '?';
  return text;
}

// Loads one song in three steps that must run in order. Header sets the counts and the starting
// offset_. Patterns advances offset_ past each pattern's header and data, and Instruments
// continues from there. file_ spans the whole file and keeps the first refusal for error().
class Loader {
 public:
  Loader(const uint8_t* data, size_t size, Song& song)
      : data_(data), file_(std::span<const uint8_t>(data, size)), song_(song) {}

  // && stops at the first failed step, so no later step reads records placed after a refused one.
  bool Run() { return Header() && Patterns() && Instruments(); }
  const std::string& error() const { return file_.error(); }

 private:
  bool Fail(uint64_t offset, const std::string& what, const std::string& expected,
            const std::string& found) {
    // Callers return this result directly as the step's outcome.
    return file_.RefuseAt(offset, what, expected, found);
  }
  // The `count` bytes at file offset `offset`, or a refusal naming them.
  bool Need(uint64_t offset, uint64_t count, const char* what) {
    // left is computed only when offset is inside the file, so the unsigned subtraction cannot
    // wrap. With size 100, offset 90 and count 20, left is 10 and the refusal reads "20 bytes"
    // against "10 before the end".
    const uint64_t left = offset <= file_.size() ? file_.size() - offset : 0;
    if (offset <= file_.size() && count <= left) return true;
    return Fail(offset, what, std::to_string(count) + " bytes",
                std::to_string(left) + " before the end");
  }
  // A reader over the `count` bytes at `offset`, after Need said they exist.
  ByteReader At(uint64_t offset, uint64_t count) const {
    // The second argument is the file offset of the span's first byte.
    return ByteReader(std::span<const uint8_t>(data() + offset, size_t(count)), offset);
  }
  const uint8_t* data() const { return data_; }

  bool Header();
  bool Patterns();
  bool IndexRows(Pattern& pattern, uint64_t data_offset);
  bool Instruments();
  bool ReadEnvelope(uint64_t o, int which, const xm::EnvelopeFields& fields,
                    Envelope& envelope);
  bool SampleHeader(uint64_t o, InstrumentSample& sample, uint32_t& byte_length);
  bool SampleData(uint64_t o, InstrumentSample& sample, uint32_t byte_length);

  // Raw file bytes, copied from when storing pattern data and decoding samples.
  const uint8_t* data_;
  ByteReader file_;  // the whole file: its size, and the first refusal
  Song& song_;
  // The module header, each pattern and each instrument with its samples follow one another, so
  // each step starts where the last one ended.
  uint64_t offset_ = 0;  // start of the next structure
};

bool Loader::Header() {
  using xm::ModuleHeader;
  // The fixed 64 bytes run from the signature through header_size.
  if (!Need(0, ModuleHeader::kFixedSize, "module header")) return false;
  ModuleHeader header;
  ByteReader start = At(0, ModuleHeader::kFixedSize);
  xm::ReadModuleStart(start, header);
  // The refusal shows the 17 bytes found, passed through Printable.
  if (memcmp(header.signature.data(), xm::kSignature, xm::kSignatureLength) != 0)
    return Fail(0, "XM signature", "\"Extended Module: \"",
                "\"" + Printable(header.signature.data(), xm::kSignatureLength) + "\"");
  song_.name = header.name;
  song_.tracker_name = header.tracker_name;

  // header_size counts from offset 60 and must at least cover header_size through bpm (4 + 16 = 20
  // bytes).
  if (header.header_size < ModuleHeader::kMinHeaderSize)
    return Fail(ModuleHeader::kHeaderSizeAt, "module header size",
                "at least " + std::to_string(ModuleHeader::kMinHeaderSize),
                std::to_string(header.header_size));
  if (!Need(ModuleHeader::kHeaderSizeAt, header.header_size, "module header")) return false;
  // The reader is limited to header_size bytes, so a short header yields only the orders it
  // stores.
  ByteReader fields = At(ModuleHeader::kHeaderSizeAt, header.header_size);
  xm::ReadModuleFields(fields, header);

  // The int16_t cast turns values of 32768 and above negative. A song length of 0xFFFF becomes -1
  // and is refused, and such a restart position is reset to 0.
  song_.length = int16_t(header.song_length);
  song_.restart_position = int16_t(header.restart_position);
  // Only the low byte counts, so a stored 260 becomes 4.
  song_.channel_count = header.channel_count & 0xFF;
  song_.pattern_count = header.pattern_count & 0xFF;
  song_.instrument_count = header.instrument_count & 0xFF;
  song_.linear_frequencies = header.flags & 1;
  song_.speed = header.speed & 0xFF;
  // A stored speed of 0 (or a multiple of 256) becomes 6.
  if (song_.speed == 0) song_.speed = 6;
  // A stored 256 masks to 0 and is then refused for being below kMinBpm.
  song_.bpm = header.bpm & 0xFF;

  if (song_.length < 1 || song_.length > kOrderTableSize)
    return Fail(ModuleHeader::kSongLengthAt, "song length", Range(1, kOrderTableSize),
                std::to_string(song_.length));
  // The format's meaning of a restart position outside the song: start again.
  if (song_.restart_position < 0 || song_.restart_position >= song_.length)
    song_.restart_position = 0;
  if (song_.channel_count < 1 || song_.channel_count > kMaxChannels)
    return Fail(ModuleHeader::kChannelsAt, "bad channel count", Range(1, kMaxChannels),
                std::to_string(song_.channel_count));
  if (song_.bpm < kMinBpm)
    return Fail(ModuleHeader::kBpmAt, "BPM (a slower tick does not fit the one-second mix)",
                Range(kMinBpm, 255), std::to_string(song_.bpm));

  song_.orders = header.orders;
  // Patterns start right after the module header: header_size 276 gives offset 336.
  offset_ = uint64_t(ModuleHeader::kHeaderSizeAt) + header.header_size;
  return true;
}

bool Loader::Patterns() {
  using xm::PatternHeader;
  song_.patterns.resize(song_.pattern_count);
  for (Pattern& pattern : song_.patterns) {
    const uint64_t o = offset_;
    if (!Need(o, PatternHeader::kMinSize, "pattern header")) return false;
    PatternHeader header;
    // Only the first 9 bytes are read. Any larger header_size is skipped through data_offset.
    ByteReader in = At(o, PatternHeader::kMinSize);
    xm::ReadPatternHeader(in, header);
    if (header.header_size < PatternHeader::kMinSize)
      return Fail(o, "pattern header size", "at least " + std::to_string(PatternHeader::kMinSize),
                  std::to_string(header.header_size));
    // Every pattern takes the song's channel count, which IndexRows and ReadRow use as the cells
    // per row.
    pattern.channels = song_.channel_count;
    pattern.rows = header.rows;
    pattern.packed_size = header.packed_size;
    // Rows are limited to kMaxRows because row_start is indexed by row.
    if (pattern.rows < 1 || pattern.rows > kMaxRows)
      return Fail(o + PatternHeader::kRowsAt, "row count", Range(1, kMaxRows),
                  std::to_string(pattern.rows));
    const uint64_t data_offset = o + header.header_size;
    if (!Need(data_offset, pattern.packed_size, "pattern data")) return false;
    // row_start is zeroed before IndexRows fills it, so an empty pattern's entries are all 0.
    pattern.data.assign(data() + data_offset, data() + data_offset + pattern.packed_size);
    pattern.row_start.fill(0);
    if (!IndexRows(pattern, data_offset)) return false;
    // The next pattern header follows the packed data directly.
    offset_ = data_offset + pattern.packed_size;
  }
  return true;
}

// Walks the packed rows once, noting where each starts; the rows must fill
// the packed size exactly.
bool Loader::IndexRows(Pattern& pattern, uint64_t data_offset) {
  // A packed size of 0 means every row is empty, which ReadRow also checks, so no index is built.
  if (pattern.packed_size == 0) return true;
  const uint32_t end = uint32_t(pattern.packed_size);
  const std::string packed = "rows within the packed size of " + std::to_string(end) + " bytes";
  uint32_t at = 0;
  for (int row = 0; row < pattern.rows; ++row) {
    pattern.row_start[row] = at;
    for (int channel = 0; channel < pattern.channels; ++channel) {
      // This is checked before the lead byte of each cell is read.
      if (at >= end)
        return Fail(data_offset + at, "pattern rows", packed,
                    "row " + std::to_string(row) + " starting past it");
      const uint8_t b = pattern.data[at++];
      // With the high bit set, bits 0..4 each announce one following byte, so 0x83 is followed by
      // 2 bytes. Otherwise the lead byte is the note and four more bytes follow.
      if (b & 0x80) {
        for (int bit = 0; bit < 5; ++bit) at += (b >> bit) & 1;
      } else {
        at += 4;
      }
      if (at > end)
        return Fail(data_offset + end, "pattern rows", packed,
                    "row " + std::to_string(row) + " running past it");
    }
  }
  // 64 rows of 4 channels that each hold only 0x80 fill exactly 256 bytes. Any other total is
  // refused.
  if (at != end)
    return Fail(data_offset + at, "pattern rows", "rows that fill the packed size of " +
                                                      std::to_string(end) + " bytes",
                std::to_string(at) + " bytes of rows");
  return true;
}

bool Loader::Instruments() {
  using xm::InstrumentHeader;
  song_.instruments.clear();
  // Fresh slots are constructed, each owning its own sample objects. Slots past instrument_count
  // stay as constructed.
  song_.instruments.resize(kInstrumentSlots);
  for (int i = 0; i < song_.instrument_count; ++i) {
    Instrument& instrument = song_.instruments[i];
    const uint64_t o = offset_;
    if (!Need(o, InstrumentHeader::kMinSize, "instrument header")) return false;
    InstrumentHeader header;
    // Only the first 29 bytes (header_size through sample_count) are read before the size is
    // checked.
    ByteReader start = At(o, InstrumentHeader::kMinSize);
    xm::ReadInstrumentStart(start, header);
    if (header.header_size < InstrumentHeader::kMinSize)
      return Fail(o, "instrument header size",
                  "at least " + std::to_string(InstrumentHeader::kMinSize),
                  std::to_string(header.header_size));
    if (!Need(o, header.header_size, "instrument header")) return false;
    instrument.name = header.name;
    // A stored count of 32768 or more turns negative under the cast and is refused.
    const int16_t sample_count = int16_t(header.sample_count);
    if (sample_count < 0 || sample_count > kMaxSamplesPerInstrument)
      return Fail(o + InstrumentHeader::kSampleCountAt, "sample count",
                  Range(0, kMaxSamplesPerInstrument), std::to_string(sample_count));
    instrument.sample_count = sample_count;
    // Sample headers follow the instrument header at its recorded size. With no samples, the next
    // instrument begins there.
    offset_ = o + header.header_size;
    if (sample_count == 0) continue;

    // Instruments with samples need the header to reach the fadeout at offset 241.
    if (header.header_size < InstrumentHeader::kMinSizeWithSamples)
      return Fail(o, "instrument header size (too small for its samples)",
                  "at least " + std::to_string(InstrumentHeader::kMinSizeWithSamples),
                  std::to_string(header.header_size));
    ByteReader fields = At(o, header.header_size);
    // Seek is relative to the reader's start at o, so 29 is the sample header size field.
    fields.Seek(InstrumentHeader::kSampleHeaderSizeAt);
    xm::ReadInstrumentSampleFields(fields, header);
    if (header.sample_header_size < xm::SampleHeader::kMinSize)
      return Fail(o + InstrumentHeader::kSampleHeaderSizeAt, "sample header size",
                  "at least " + std::to_string(xm::SampleHeader::kMinSize),
                  std::to_string(header.sample_header_size));
    instrument.empty = 0;
    instrument.sample_map = header.sample_map;
    // Volume is checked before panning. The first refusal stops the load.
    if (!ReadEnvelope(o, 0, header.volume, instrument.volume_envelope) ||
        !ReadEnvelope(o, 1, header.panning, instrument.panning_envelope))
      return false;
    instrument.vibrato_type = header.vibrato_type;
    instrument.vibrato_sweep = header.vibrato_sweep;
    instrument.vibrato_depth = header.vibrato_depth;
    instrument.vibrato_rate = header.vibrato_rate;
    instrument.fadeout = header.fadeout;

    // All sample headers precede all sample data, so the lengths from the first loop are kept for
    // the second. With 40-byte headers and lengths 1000 and 2000, the first data starts 80 bytes
    // after the headers begin and the second 1000 bytes after that.
    std::array<uint32_t, kMaxSamplesPerInstrument> byte_lengths{};
    for (int s = 0; s < sample_count; ++s) {
      // Each header is checked at its recorded size, but SampleHeader reads only its first 40
      // bytes.
      if (!Need(offset_, header.sample_header_size, "sample header")) return false;
      if (!SampleHeader(offset_, *instrument.samples[s], byte_lengths[s])) return false;
      offset_ += header.sample_header_size;
    }
    for (int s = 0; s < sample_count; ++s) {
      // SampleData checks that its own bytes exist. The length check in SampleHeader only compared
      // against the whole file.
      if (!SampleData(offset_, *instrument.samples[s], byte_lengths[s])) return false;
      offset_ += byte_lengths[s];
    }
  }
  return true;
}

// which: 0 volume, 1 panning; o is the instrument header's offset.
bool Loader::ReadEnvelope(uint64_t o, int which, const xm::EnvelopeFields& fields,
                          Envelope& envelope) {
  using xm::InstrumentHeader;
  for (int p = 0; p < kMaxEnvelopePoints; ++p) {
    // Ticks are copied unchanged and only values are limited.
    envelope.points[p].x = fields.points[2 * p];
    // Values above 64 are limited here, where they enter.
    envelope.points[p].y = std::min(fields.points[2 * p + 1], kMaxEnvelopeValue);
  }
  envelope.point_count = fields.point_count;
  envelope.sustain_point = fields.sustain_point;
  envelope.loop_start_point = fields.loop_start_point;
  envelope.loop_end_point = fields.loop_end_point;
  envelope.type = fields.type;
  // Bits of type: 0 enabled, 1 sustain, 2 loop.
  envelope.enabled = envelope.type & 1;
  envelope.sustain_enabled = (envelope.type >> 1) & 1;
  envelope.loop_enabled = (envelope.type >> 2) & 1;
  const std::string name = which == 0 ? "volume envelope" : "panning envelope";
  const std::string points = Range(0, kMaxEnvelopePoints - 1);
  if (envelope.enabled) {
    // Only enabled envelopes are checked. Offsets add which for the count bytes (225, 226) and 3 ×
    // which for the sustain and loop triples (227, 230).
    if (envelope.point_count < 1 || envelope.point_count > kMaxEnvelopePoints)
      return Fail(o + InstrumentHeader::kPointCountAt + which, name + " point count",
                  Range(1, kMaxEnvelopePoints), std::to_string(envelope.point_count));
    if (envelope.sustain_enabled && envelope.sustain_point >= kMaxEnvelopePoints)
      return Fail(o + InstrumentHeader::kSustainPointAt + 3 * which, name + " sustain point",
                  points, std::to_string(envelope.sustain_point));
    if (envelope.loop_enabled && envelope.loop_start_point >= kMaxEnvelopePoints)
      return Fail(o + InstrumentHeader::kLoopStartPointAt + 3 * which,
                  name + " loop start point", points, std::to_string(envelope.loop_start_point));
    if (envelope.loop_enabled && envelope.loop_end_point >= kMaxEnvelopePoints)
      return Fail(o + InstrumentHeader::kLoopEndPointAt + 3 * which, name + " loop end point",
                  points, std::to_string(envelope.loop_end_point));
  } else if (envelope.point_count > kMaxEnvelopePoints) {
    // A disabled envelope with too many points is clamped rather than refused.
    envelope.point_count = kMaxEnvelopePoints;  // never evaluated while disabled
  }
  return true;
}

bool Loader::SampleHeader(uint64_t o, InstrumentSample& is, uint32_t& byte_length) {
  xm::SampleHeader header;
  // The caller has already checked that sample_header_size bytes, at least 40, exist here.
  ByteReader in = At(o, xm::SampleHeader::kMinSize);
  xm::ReadSampleHeader(in, header);
  byte_length = header.length;
  uint32_t loop_start = header.loop_start;
  const uint32_t loop_length = header.loop_length;
  // Volumes above 64 are cut to 64.
  is.volume = std::min<int>(header.volume, 64);
  is.finetune = header.finetune;
  const uint8_t type = header.type;
  is.panning = header.panning;
  is.relative_note = header.relative_note;
  is.name = header.name;

  int loop_type = type & 3;
  if (loop_type == 3 || loop_length == 0) loop_type = 0;  // no loop, as the format means it
  // The sum is taken in 64 bits so a start plus length past 4 GiB cannot wrap.
  uint64_t loop_end = uint64_t(loop_start) + loop_length;
  // Loop bounds are checked only for a sample that loops.
  if (loop_type != 0 && loop_end > byte_length)
    return Fail(o + xm::SampleHeader::kLoopStartAt, "sample loop end",
                "at most the sample's " + std::to_string(byte_length) + " bytes",
                std::to_string(loop_end));
  // A sample that does not loop keeps both loop bounds at 0.
  if (loop_type == 0) loop_start = 0, loop_end = 0;
  // No sample can be longer than the whole file. SampleData later checks its exact position.
  if (byte_length > file_.size())
    return Fail(o, "sample length", "at most the file's " + std::to_string(file_.size()) + " bytes",
                std::to_string(byte_length));

  const int bits = (type & 0x10) ? 16 : 8;
  const int bytes_per_frame = bits / 8;
  audio::Sample& sample = is.sample;
  // Frames are bytes divided by 1 or 2, so an odd trailing byte of 16-bit data is dropped.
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
  // Each stored value is the difference from the previous frame, summed with wraparound in T. The
  // 8-bit bytes 10 and 250 (-6) decode to 10 and 4.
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
    // Length is at least 1 here, because SampleData returns early for empty samples.
    case audio::LoopType::None: f[s.length] = f[s.length - 1]; break;
    // The frame after the loop end repeats the loop start, so interpolation across the wrap reads
    // the next frame the loop plays.
    case audio::LoopType::Forward: f[s.loop_end] = f[s.loop_start]; break;
    case audio::LoopType::PingPong:
      // Ping-pong turns back at the loop end, so both guard frames repeat the last frame in the
      // loop.
      f[s.loop_end] = f[s.loop_end - 1];
      f[s.loop_end + 1] = f[s.loop_end];
      break;
  }
}

bool Loader::SampleData(uint64_t o, InstrumentSample& is, uint32_t byte_length) {
  if (!Need(o, byte_length, "sample data")) return false;
  audio::Sample& s = is.sample;
  // The buffer is created and its data_size recorded even for an empty sample.
  s.pcm = std::make_unique<audio::PcmBuffer>(44100, int(s.length), s.bits, 0, 0);
  s.data_size = uint32_t(s.pcm->data_size);
  // An empty sample leaves empty as it was and skips decoding and guard frames.
  if (s.length == 0) return true;
  is.empty = 0;
  if (s.bits == 16) {
    auto* frames = reinterpret_cast<int16_t*>(s.pcm->data);
    DecodeDeltas(data() + o, frames, s.length);
    WriteGuardFrames(s, frames);
  } else {
    auto* frames = reinterpret_cast<int8_t*>(s.pcm->data);
    DecodeDeltas(data() + o, frames, s.length);
    WriteGuardFrames(s, frames);
  }
  return true;
}

}  // namespace

Instrument::Instrument() {
  // Every slot gets its own object, so the loader writes through samples[s] without a null check.
  for (auto& sample : samples) sample = std::make_unique<InstrumentSample>();
}

// Null data is refused as "no data" before any parsing. error may be null. On failure, song keeps
// whatever fields were set before the refusal.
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
  // An empty pattern or a row outside 0..kMaxRows - 1 yields blank cells for every channel. cells
  // needs pattern.channels entries.
  if (pattern.packed_size == 0 || row < 0 || row >= kMaxRows) {
    for (int c = 0; c < pattern.channels; ++c) cells[c] = PatternCell{};
    return;
  }
  const uint8_t* p = pattern.data.data() + pattern.row_start[row];
  for (int c = 0; c < pattern.channels; ++c) {
    PatternCell& cell = cells[c];
    uint8_t fields[5] = {0, 0, 0, 0, 0};
    const uint8_t b = *p++;
    // This is the same encoding IndexRows walks: each set mask bit reads note, instrument, volume,
    // effect type or parameter in that order, and unset fields stay 0.
    if (b & 0x80) {
      for (int bit = 0; bit < 5; ++bit)
        if (b & (1 << bit)) fields[bit] = *p++;
    } else {
      fields[0] = b;
      for (int k = 1; k < 5; ++k) fields[k] = *p++;
    }
    // Bit 7 of the note byte is dropped.
    cell.note = fields[0] & 0x7F;
    cell.instrument = fields[1];
    cell.volume = fields[2];
    // The type goes in the high byte and the parameter in the low byte: type 0x0F with parameter
    // 0x06 gives 0x0F06.
    cell.effect = uint16_t(fields[3] << 8 | fields[4]);
  }
}

}  // namespace music
