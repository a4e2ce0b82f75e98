/*
 * Turns an XmModule into XM bytes, little-endian throughout. WriteXm checks the module-wide limits
 * first. It then writes the fixed header and a 256-entry order table, then every pattern (each
 * checked and then packed by PackPattern), then every instrument: its header, two 12-point
 * envelopes, its sample headers and last its delta-coded sample data. ByteWriter collects
 * everything in one vector, and Require throws std::invalid_argument at the first broken limit, so
 * a bad module never yields partial bytes.
 */
#include "tools/datagen/xm_writer.h"

#include <algorithm>
#include <stdexcept>

namespace datagen {
namespace {

class ByteWriter {
 public:
  void U8(uint32_t v) { bytes_.push_back(uint8_t(v)); }
  void U16(uint32_t v) { U8(v); U8(v >> 8); }
  // Low byte first: U32(0x01020304) appends 04 03 02 01.
  void U32(uint32_t v) { U16(v); U16(v >> 16); }
  // A text field of exactly `size` bytes, zero-padded.
  void Text(const std::string& text, size_t size) {
    // Longer text is cut at `size` bytes and shorter text is zero-filled, so every field keeps its
    // fixed width.
    for (size_t i = 0; i < size; ++i) U8(i < text.size() ? uint8_t(text[i]) : 0);
  }
  void Zeros(size_t count) { bytes_.insert(bytes_.end(), count, 0); }
  void Append(const std::vector<uint8_t>& more) { bytes_.insert(bytes_.end(), more.begin(), more.end()); }
  // Moves the buffer out, so the writer should not be used afterwards.
  std::vector<uint8_t> Take() { return std::move(bytes_); }

 private:
  std::vector<uint8_t> bytes_;
};

void Require(bool ok, const char* what) {
  if (!ok) throw std::invalid_argument(std::string("XM writer: ") + what);
}

// XM packing: a cell whose five fields are all present is stored raw; any
// other cell is a mask byte (bit 7 set) followed by the fields it names.
std::vector<uint8_t> PackPattern(const XmPattern& pattern) {
  std::vector<uint8_t> out;
  for (const XmCell& c : pattern.cells) {
    const uint8_t fields[5] = {c.note, c.instrument, c.volume, c.effect, c.param};
    uint8_t mask = 0;
    // Bit i is set when field i is nonzero, so a zero field counts as absent. Example: note 49
    // with effect 0x0F and param 3 gives mask 0x19 and the bytes 0x99, 49, 0x0F, 3. An empty cell
    // becomes the single byte 0x80.
    for (int i = 0; i < 5; ++i) mask |= fields[i] ? uint8_t(1 << i) : 0;
    // A raw cell starts with its note, which WriteXm holds to at most 97, so bit 7 is clear and a
    // reader can tell it apart from a mask byte.
    if (mask == 0x1F) {
      out.insert(out.end(), fields, fields + 5);
      continue;
    }
    out.push_back(0x80 | mask);
    for (int i = 0; i < 5; ++i) if (fields[i]) out.push_back(fields[i]);
  }
  return out;
}

void WriteEnvelope(ByteWriter& w, const XmEnvelope& e) {
  // All 12 points are always written, with unused slots as zeros, so each envelope takes exactly
  // 48 bytes.
  for (size_t i = 0; i < 12; ++i) {
    w.U16(i < e.points.size() ? e.points[i].first : 0);
    w.U16(i < e.points.size() ? e.points[i].second : 0);
  }
}

uint8_t EnvelopeType(const XmEnvelope& e) {
  if (!e.enabled()) return 0;
  // Bit 0 turns the envelope on, bit 1 adds sustain and bit 2 adds the loop. Example: sustain 2
  // with no loop gives 3.
  return uint8_t(1 | (e.sustain >= 0 ? 2 : 0) | (e.loop_start >= 0 ? 4 : 0));
}

void CheckEnvelope(const XmEnvelope& e) {
  Require(e.points.size() <= 12, "more than 12 envelope points");
  const int n = int(e.points.size());
  // A value of -1 passes this check because it means the feature is off.
  Require(e.sustain < n && e.loop_start < n && e.loop_end < n, "envelope point index out of range");
  Require((e.loop_start < 0) == (e.loop_end < 0), "envelope loop needs both ends");
  for (int i = 1; i < n; ++i) Require(e.points[i].first > e.points[i - 1].first, "envelope ticks must rise");
  for (const auto& p : e.points) Require(p.second <= 64, "envelope value above 64");
}

// Delta coding: each stored value is the difference to the previous frame,
// wrapping in the sample's width.
std::vector<uint8_t> SampleData(const XmSample& s) {
  std::vector<uint8_t> out;
  int16_t previous = 0;
  for (int16_t v : s.frames) {
    // The int16_t cast wraps the difference. Example: frames 10 then 7 give deltas 10 and -3,
    // stored as 0x0A and 0xFD.
    const int16_t delta = int16_t(v - previous);
    previous = v;
    out.push_back(uint8_t(delta));
    if (s.sixteen_bit) out.push_back(uint8_t(uint16_t(delta) >> 8));
  }
  return out;
}

}  // namespace

std::vector<uint8_t> WriteXm(const XmModule& m) {
  Require(m.channels >= 1 && m.channels <= 32, "channel count outside 1..32");
  Require(!m.orders.empty() && m.orders.size() <= 256, "order count outside 1..256");
  Require(m.patterns.size() <= 256 && m.instruments.size() <= 128, "too many patterns or instruments");
  // Restart must be a valid index into the order table.
  Require(m.restart >= 0 && m.restart < int(m.orders.size()), "restart position past the orders");
  for (uint8_t o : m.orders) Require(o < m.patterns.size(), "order names a missing pattern");

  ByteWriter w;
  w.Text("Extended Module: ", 17);
  w.Text(m.name, 20);
  w.U8(0x1A);
  w.Text("kavlan-datagen", 20);
  w.U16(0x0104);
  // 276 = this 4-byte field + eight 2-byte fields + 256 order bytes.
  w.U32(276);  // header size, counted from this field
  w.U16(uint32_t(m.orders.size()));
  w.U16(uint32_t(m.restart));
  w.U16(uint32_t(m.channels));
  w.U16(uint32_t(m.patterns.size()));
  w.U16(uint32_t(m.instruments.size()));
  w.U16(m.linear_frequencies ? 1 : 0);
  w.U16(uint32_t(m.speed));
  w.U16(uint32_t(m.bpm));
  for (size_t i = 0; i < 256; ++i) w.U8(i < m.orders.size() ? m.orders[i] : 0);

  for (const XmPattern& p : m.patterns) {
    Require(p.rows >= 1 && p.rows <= 256, "pattern rows outside 1..256");
    // A pattern must have exactly rows x channels cells, because PackPattern writes them in that
    // order with no separators.
    Require(p.cells.size() == size_t(p.rows) * size_t(m.channels), "pattern cells do not fill rows x channels");
    for (const XmCell& c : p.cells) Require(c.note <= 97, "note above key off");
    const std::vector<uint8_t> packed = PackPattern(p);
    Require(packed.size() <= 0xFFFF, "packed pattern above 65535 bytes");
    // The pattern header is 9 bytes: this length, the packing type, the row count and the packed
    // size.
    w.U32(9);
    w.U8(0);
    w.U16(uint32_t(p.rows));
    w.U16(uint32_t(packed.size()));
    w.Append(packed);
  }

  for (const XmInstrument& ins : m.instruments) {
    Require(ins.samples.size() <= 16, "more than 16 samples in an instrument");
    if (ins.samples.empty()) {
      // A sample-less instrument gets only the short 33-byte header: 4 + 22 + 1 + 2 + 4.
      w.U32(33);
      w.Text(ins.name, 22);
      w.U8(0);
      w.U16(0);
      w.U32(40);
      continue;
    }
    CheckEnvelope(ins.volume_envelope);
    CheckEnvelope(ins.panning_envelope);
    for (uint8_t s : ins.note_map) Require(s < ins.samples.size(), "note map names a missing sample");
    // 263 = 33 + 96 note map + 96 envelope bytes + 2 point counts + 6 sustain/loop indexes + 2
    // types + 4 vibrato + 2 fadeout + 22 reserved.
    w.U32(263);
    w.Text(ins.name, 22);
    w.U8(0);
    w.U16(uint32_t(ins.samples.size()));
    // Each sample header is 40 bytes.
    w.U32(40);
    for (uint8_t s : ins.note_map) w.U8(s);
    WriteEnvelope(w, ins.volume_envelope);
    WriteEnvelope(w, ins.panning_envelope);
    const XmEnvelope& v = ins.volume_envelope;
    const XmEnvelope& pn = ins.panning_envelope;
    w.U8(uint32_t(v.points.size()));
    w.U8(uint32_t(pn.points.size()));
    // An index of -1 is written as 0; only the type bits from EnvelopeType say whether it counts.
    w.U8(uint32_t(std::max(v.sustain, 0)));
    w.U8(uint32_t(std::max(v.loop_start, 0)));
    w.U8(uint32_t(std::max(v.loop_end, 0)));
    w.U8(uint32_t(std::max(pn.sustain, 0)));
    w.U8(uint32_t(std::max(pn.loop_start, 0)));
    w.U8(uint32_t(std::max(pn.loop_end, 0)));
    w.U8(EnvelopeType(v));
    w.U8(EnvelopeType(pn));
    w.U8(ins.vibrato_type);
    w.U8(ins.vibrato_sweep);
    w.U8(ins.vibrato_depth);
    w.U8(ins.vibrato_rate);
    w.U16(ins.fadeout);
    w.Zeros(22);  // reserved up to the 263-byte header

    for (const XmSample& s : ins.samples) {
      const uint32_t width = s.sixteen_bit ? 2 : 1;
      const uint32_t frames = uint32_t(s.frames.size());
      const bool looped = s.loop != XmLoop::kNone;
      if (looped) {
        // Loop bounds are in frames and are checked only when a loop is set.
        Require(s.loop_length > 0 && s.loop_start + s.loop_length <= frames, "sample loop outside the sample");
      }
      if (!s.sixteen_bit) {
        for (int16_t f : s.frames) Require(f >= -128 && f <= 127, "8-bit sample value out of range");
      }
      Require(s.volume <= 64, "sample volume above 64");
      // Lengths and loop points are stored in bytes, so frames are multiplied by the width.
      // Example: a 16-bit sample of 1000 frames with loop start 100 stores 2000 and 200.
      w.U32(frames * width);
      w.U32(looped ? s.loop_start * width : 0);
      w.U32(looped ? s.loop_length * width : 0);
      w.U8(s.volume);
      w.U8(uint8_t(s.finetune));
      // The loop type takes the low bits and bit 4 marks 16-bit data.
      w.U8(uint32_t(s.loop) | (s.sixteen_bit ? 0x10 : 0));
      w.U8(s.panning);
      w.U8(uint8_t(s.relative_note));
      w.U8(0);
      w.Text(s.name, 22);
    }
    // All of an instrument's sample headers come before any of its sample data.
    for (const XmSample& s : ins.samples) w.Append(SampleData(s));
  }
  return w.Take();
}

}  // namespace datagen
