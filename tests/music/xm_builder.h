// Builds small XM modules in memory for the music tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/test_data.h"

namespace music::test {

// An all-zero cell counts as empty and is written as the single packed byte 0x80.
struct Cell {
  uint8_t note = 0, instrument = 0, volume = 0, effect = 0, parameter = 0;
};
using Row = std::vector<Cell>;  // missing channels are empty

// The deltas are copied as they stand after the instrument's sample headers, and their size
// becomes the sample length field.
struct TestSample {
  std::vector<uint8_t> deltas;  // stored bytes (8-bit deltas, or 16-bit little-endian)
  uint8_t type = 0;             // bits 0-1 loop type, bit 4 16-bit
  uint32_t loop_start = 0, loop_length = 0;  // bytes
  uint8_t volume = 64, panning = 128;
  int8_t finetune = 0, relative_note = 0;
};

// Points are (x, value) pairs. At most 12 are written, and a set point_count is written whatever
// points holds.
struct TestEnvelope {
  std::vector<std::pair<uint16_t, uint16_t>> points;
  uint8_t type = 0, sustain = 0, loop_start = 0, loop_end = 0;
  int point_count = -1;  // -1: points.size()
};

// With no samples only the first 33 header bytes are written, leaving out the note map, the
// envelopes and the fadeout.
struct TestInstrument {
  std::vector<TestSample> samples;
  uint8_t map_all = 0;  // every note to this sample
  TestEnvelope volume_envelope, panning_envelope;
  uint16_t fadeout = 0;
  uint32_t header_size = 0;  // 0: 33 without samples, 263 with
};

// Fields are written without checks, so tests can build malformed modules: a length or header size
// at odds with the orders, a packed size at odds with the data, or raw pattern bytes.
struct XmBuilder {
  std::string signature = "Extended Module: ";
  int length = -1;  // -1: orders.size()
  int restart = 0;
  int channels = 2;
  int speed = 6, bpm = 125;
  bool linear = true;
  std::vector<uint8_t> orders = {0};
  uint32_t header_size = 276;  // 20 + the order bytes kept
  std::vector<std::vector<Row>> patterns;  // rows of cells
  std::vector<int> packed_override;        // per pattern: -1, or the packed size to write
  std::vector<std::vector<uint8_t>> raw_packed;  // per pattern: data written as it is
  std::vector<TestInstrument> instruments;

  // Put appends little-endian values; Set overwrites bytes that must already exist at the offset.
  static void Put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
  }
  static void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
  }
  static void Set16(std::vector<uint8_t>& out, size_t at, uint16_t v) {
    out[at] = uint8_t(v), out[at + 1] = uint8_t(v >> 8);
  }
  static void Set32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = uint8_t(v >> (8 * i));
  }

  std::vector<uint8_t> Build() const {
    std::vector<uint8_t> out(60, 0);
    memcpy(out.data(), signature.data(), std::min<size_t>(signature.size(), 17));
    memcpy(out.data() + 17, "test song", 9);
    out[37] = 0x1A;
    memcpy(out.data() + 38, "builder", 7);
    Set16(out, 58, 0x0104);
    Put32(out, header_size);
    Put16(out, uint16_t(length < 0 ? int(orders.size()) : length));
    Put16(out, uint16_t(restart));
    Put16(out, uint16_t(channels));
    Put16(out, uint16_t(patterns.size()));
    Put16(out, uint16_t(instruments.size()));
    Put16(out, linear ? 1 : 0);
    Put16(out, uint16_t(speed));
    Put16(out, uint16_t(bpm));
    std::vector<uint8_t> order_bytes(256, 0);
    for (size_t i = 0; i < orders.size() && i < 256; ++i) order_bytes[i] = orders[i];
    // The order table gets header_size - 20 bytes, capped at 256: 276 keeps all 256, 100 keeps 80,
    // and anything under 20 keeps none.
    const size_t order_count = header_size >= 20 ? std::min<size_t>(header_size - 20, 256) : 0;
    out.insert(out.end(), order_bytes.begin(), order_bytes.begin() + order_count);
    // The padding keeps the patterns header_size bytes after offset 60.
    if (header_size > 276) out.resize(out.size() + header_size - 276, 0);

    for (size_t p = 0; p < patterns.size(); ++p) {
      std::vector<uint8_t> packed;
      bool any = false;
      for (const Row& row : patterns[p]) {
        for (int c = 0; c < channels; ++c) {
          const Cell cell = c < int(row.size()) ? row[c] : Cell{};
          any = any || cell.note || cell.instrument || cell.volume || cell.effect || cell.parameter;
          // Packed form when empty, plain five bytes otherwise.
          if (!(cell.note || cell.instrument || cell.volume || cell.effect || cell.parameter)) {
            packed.push_back(0x80);
          } else {
            packed.insert(packed.end(),
                          {cell.note, cell.instrument, cell.volume, cell.effect, cell.parameter});
          }
        }
      }
      if (!any) packed.clear();  // an all-empty pattern is stored with no data
      // raw_packed replaces the data only when it is non-empty, and packed_override changes only
      // the size field.
      if (p < raw_packed.size() && !raw_packed[p].empty()) packed = raw_packed[p];
      int packed_size = int(packed.size());
      if (p < packed_override.size() && packed_override[p] >= 0) packed_size = packed_override[p];
      // Pattern header: length 9, packing type 0, row count, then the packed size.
      Put32(out, 9);
      out.push_back(0);
      Put16(out, uint16_t(patterns[p].size()));
      Put16(out, uint16_t(packed_size));
      out.insert(out.end(), packed.begin(), packed.end());
    }

    for (const TestInstrument& in : instruments) {
      const size_t o = out.size();
      // Offsets: name at 4, sample count at 27, sample header size at 29, note map at 33, envelope
      // points at 129 and 177, their counts at 225 and 226, sustain and loop points from 227,
      // types at 233, fadeout at 239.
      const uint32_t size = in.header_size ? in.header_size : (in.samples.empty() ? 33 : 263);
      out.resize(o + size, 0);
      Set32(out, o, size);
      memcpy(out.data() + o + 4, "instrument", 10);
      Set16(out, o + 27, uint16_t(in.samples.size()));
      if (in.samples.empty()) continue;
      Set32(out, o + 29, 40);
      memset(out.data() + o + 33, in.map_all, 96);
      auto envelope = [&](const TestEnvelope& e, int which) {
        for (size_t i = 0; i < e.points.size() && i < 12; ++i) {
          Set16(out, o + 129 + 48 * which + 4 * i, e.points[i].first);
          Set16(out, o + 129 + 48 * which + 4 * i + 2, e.points[i].second);
        }
        out[o + 225 + which] = uint8_t(e.point_count < 0 ? int(e.points.size()) : e.point_count);
        out[o + 227 + 3 * which] = e.sustain;
        out[o + 228 + 3 * which] = e.loop_start;
        out[o + 229 + 3 * which] = e.loop_end;
        out[o + 233 + which] = e.type;
      };
      envelope(in.volume_envelope, 0);
      envelope(in.panning_envelope, 1);
      Set16(out, o + 239, in.fadeout);
      // Each 40-byte sample header holds length, loop start, loop length, volume, finetune, type,
      // panning, relative note, a reserved byte and a 22-byte name.
      for (const TestSample& s : in.samples) {
        Put32(out, uint32_t(s.deltas.size()));
        Put32(out, s.loop_start);
        Put32(out, s.loop_length);
        out.insert(out.end(), {s.volume, uint8_t(s.finetune), s.type, s.panning,
                               uint8_t(s.relative_note), 0});
        const size_t name = out.size();
        out.resize(name + 22, 0);
        memcpy(out.data() + name, "sample", 6);
      }
      // All of the instrument's sample data follows all of its sample headers, in the same order.
      for (const TestSample& s : in.samples) out.insert(out.end(), s.deltas.begin(), s.deltas.end());
    }
    return out;
  }
};

// A looping 8-bit sample of constant level 64 (deltas: 64 then zeros).
inline TestSample ConstantSample(int frames = 64) {
  // Deltas add up, so 64 followed by zeros gives 64 on every frame. Type 1 loops forward over all
  // of it, and for 8-bit data the byte counts equal the frame counts.
  TestSample s;
  s.deltas.assign(size_t(frames), 0);
  s.deltas[0] = 64;
  s.type = 1;
  s.loop_start = 0;
  s.loop_length = uint32_t(frames);
  return s;
}

// map_all stays 0, so every note plays this sample.
inline TestInstrument SimpleInstrument(TestSample sample = ConstantSample()) {
  TestInstrument in;
  in.samples.push_back(std::move(sample));
  return in;
}

// Resolves names under the xm/ folder of the test data.
inline std::string TestDataPath(const std::string& name) {
  return test_support::TestDataPath("xm/" + name);
}

}  // namespace music::test
