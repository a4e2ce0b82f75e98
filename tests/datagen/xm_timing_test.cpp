// The XM writer's byte layout and the song-position follower that times the
// cue sheet, on small modules built here.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/datagen/synth.h"
#include "tools/datagen/xm_timing.h"
#include "tools/datagen/xm_writer.h"

namespace datagen {
namespace {

// Effect number 32 carries a sync code; its parameter is the code the follower reports.
constexpr uint8_t kSync = 32;

XmPattern Empty(int rows, int channels) {
  XmPattern p;
  p.rows = rows;
  // Cells are row-major, rows * channels of them, all left at their defaults.
  p.cells.resize(size_t(rows) * size_t(channels));
  return p;
}

void Put(XmModule& m, int pattern, int row, int channel, uint8_t effect, uint8_t param) {
  // at() throws on a pattern, row or channel outside the module, so a mistyped case fails loudly.
  XmCell& c = m.patterns.at(size_t(pattern)).cells.at(size_t(row) * size_t(m.channels) + size_t(channel));
  c.effect = effect;
  c.param = param;
}

// Two channels, speed 6 at 125 BPM (20 ms ticks, first row at 100 ms, then
// 120 ms a row), `patterns` empty patterns of `rows` rows played in order.
XmModule Tiny(int patterns, int rows = 8) {
  XmModule m;
  m.channels = 2;
  m.speed = 6;
  m.bpm = 125;
  for (int i = 0; i < patterns; ++i) {
    m.patterns.push_back(Empty(rows, m.channels));
    // Each pattern is played once, so order index and pattern index are the same.
    m.orders.push_back(uint8_t(i));
  }
  return m;
}

struct Expected {
  uint8_t code;
  double ms;
  // The order position and row the follower reports for the code.
  int order, row;
};

struct TimingCase {
  const char* what;
  std::function<void(XmModule&)> build;
  int patterns;
  std::vector<Expected> codes;
  double length_ms;
};

// Each case is written by WriteXm and read back by FollowXm. With 20 ms ticks the BPM 150 case
// gives 2500/150 = 1000/60 ms ticks: row 1 comes at 100 + 20 + 5 * 1000/60, and the rest of the
// song is 47 new ticks. In the loop case, rows 0..2 play three times, so row 1 repeats 360 ms
// apart and 9 + 5 rows make 14.
TEST(XmTiming, FollowsSpeedTempoBreaksJumpsLoopsAndDelays) {
  const TimingCase cases[] = {
      {"rows at speed 6 and 125 BPM; the last row lasts its six ticks",
       [](XmModule& m) { Put(m, 0, 0, 0, kSync, 1); Put(m, 0, 7, 1, kSync, 2); }, 1,
       {{1, 100, 0, 0}, {2, 940, 0, 7}}, 1060},
      {"a new BPM counts from the tick after the row that sets it",
       [](XmModule& m) { Put(m, 0, 0, 0, 0xF, 150); Put(m, 0, 1, 0, kSync, 3); }, 1,
       {{3, 100 + 20 + 5 * 1000.0 / 60, 0, 1}}, 100 + 20 + 47 * 1000.0 / 60},
      {"a speed below 32 changes the ticks per row",
       [](XmModule& m) { Put(m, 0, 0, 0, 0xF, 3); Put(m, 0, 2, 0, kSync, 4); }, 1,
       {{4, 220, 0, 2}}, 100 + 8 * 60},
      {"pattern break to row 5 (D05) of the next order",
       [](XmModule& m) { Put(m, 0, 1, 0, 0xD, 0x05); Put(m, 1, 5, 1, kSync, 5); }, 2,
       {{5, 340, 1, 5}}, 340 + 3 * 120},
      {"pattern jump forward skips an order",
       [](XmModule& m) { Put(m, 0, 0, 0, 0xB, 2); Put(m, 1, 0, 0, kSync, 6); Put(m, 2, 0, 0, kSync, 7); }, 3,
       {{7, 220, 2, 0}}, 220 + 8 * 120},
      {"jump then break on one row: the jump's order, the break's row",
       [](XmModule& m) { Put(m, 0, 0, 0, 0xB, 2); Put(m, 0, 0, 1, 0xD, 3); Put(m, 2, 3, 0, kSync, 8); }, 3,
       {{8, 220, 2, 3}}, 220 + 5 * 120},
      {"break then jump on one row: the jump resets the row to 0",
       [](XmModule& m) { Put(m, 0, 0, 0, 0xD, 3); Put(m, 0, 0, 1, 0xB, 2); Put(m, 2, 0, 0, kSync, 9); }, 3,
       {{9, 220, 2, 0}}, 220 + 8 * 120},
      {"E60 and E62 play rows 0..2 three times",
       [](XmModule& m) { Put(m, 0, 0, 0, 0xE, 0x60); Put(m, 0, 1, 1, kSync, 10); Put(m, 0, 2, 0, 0xE, 0x62); }, 1,
       {{10, 220, 0, 1}, {10, 580, 0, 1}, {10, 940, 0, 1}}, 100 + 14 * 120},
      {"EE2 holds a row for three rows' time without reading it again",
       [](XmModule& m) { Put(m, 0, 0, 0, 0xE, 0xE2); Put(m, 0, 0, 1, kSync, 11); Put(m, 0, 1, 0, kSync, 12); }, 1,
       {{11, 100, 0, 0}, {12, 460, 0, 1}}, 100 + 10 * 120},
  };
  for (const TimingCase& c : cases) {
    XmModule m = Tiny(c.patterns);
    c.build(m);
    const XmSongTiming t = FollowXm(WriteXm(m));
    ASSERT_TRUE(t.ok) << c.what << ": " << t.error;
    ASSERT_EQ(t.codes.size(), c.codes.size()) << c.what;
    for (size_t i = 0; i < c.codes.size(); ++i) {
      EXPECT_EQ(t.codes[i].code, c.codes[i].code) << c.what;
      // A 0.01 ms tolerance lets the fractional tick times of the BPM 150 case pass.
      EXPECT_NEAR(t.codes[i].ms, c.codes[i].ms, 0.01) << c.what;
      EXPECT_EQ(t.codes[i].order, c.codes[i].order) << c.what;
      EXPECT_EQ(t.codes[i].row, c.codes[i].row) << c.what;
    }
    EXPECT_NEAR(t.length_ms, c.length_ms, 0.01) << c.what;
  }
}

TEST(XmTiming, RefusesWhatItCannotFollow) {
  XmModule stalled = Tiny(1);
  // F00 at row 0 stops every later row from being read, so the follower cannot end the song.
  Put(stalled, 0, 0, 0, 0xF, 0);  // speed 0: no further row is ever read
  const std::vector<uint8_t> good = WriteXm(Tiny(1));
  std::vector<uint8_t> misspelt = good;
  // Index 9 is the first letter of the second word of the signature; the lowercase letter makes
  // the signature comparison fail.
  misspelt[9] = 'm';
  // 336 header bytes plus four: the cut falls inside the nine-byte header of the first pattern.
  const std::vector<uint8_t> truncated(good.begin(), good.begin() + 340);
  std::vector<uint8_t> overfull = good;
  overfull[336 + 7] += 1;  // packed size one byte longer than its rows
  // The extra byte raises the file's length by one, matching the larger packed size, so the only
  // thing wrong is that the rows end one byte before the packed data does.
  overfull.insert(overfull.begin() + 336 + 9, 0x80);

  const std::pair<const char*, std::vector<uint8_t>> cases[] = {
      {"speed 0", WriteXm(stalled)},
      {"signature", misspelt},
      {"truncated pattern", truncated},
      {"rows shorter than the packed size", overfull},
      {"empty", {}},
  };
  for (const auto& [what, bytes] : cases) {
    const XmSongTiming t = FollowXm(bytes);
    EXPECT_FALSE(t.ok) << what;
    EXPECT_FALSE(t.error.empty()) << what;
  }
}

// ---- writer ------------------------------------------------------------------

uint32_t U32(const std::vector<uint8_t>& d, size_t at) {
  // The top byte is widened before its shift so that shifting a value of 128 or more does not
  // overflow int.
  return uint32_t(d[at] | d[at + 1] << 8 | d[at + 2] << 16 | uint32_t(d[at + 3]) << 24);
}

XmModule WithInstruments(std::vector<XmInstrument> instruments) {
  // One pattern of one row, since these tests only look at the instrument and sample bytes.
  XmModule m = Tiny(1, 1);
  m.instruments = std::move(instruments);
  return m;
}

TEST(XmWriter, PacksCellsAndDeltaCodesSamples) {
  XmModule m = Tiny(1, 1);
  m.patterns[0].cells[0] = {49, 1, 0x40, 0xF, 0x06};  // all five fields: stored raw
  m.patterns[0].cells[1] = {49, 0, 0, 0, 0};          // note only: mask 0x81
  XmInstrument empty;
  XmInstrument one;
  XmSample eight;
  eight.frames = {10, 0, -1};
  eight.loop = XmLoop::kForward;
  eight.loop_start = 1;
  eight.loop_length = 2;
  XmSample sixteen;
  sixteen.sixteen_bit = true;
  sixteen.frames = {1000, -1000, 0};
  one.samples = {eight, sixteen};
  m.instruments = {empty, one};
  const std::vector<uint8_t> d = WriteXm(m);

  const size_t pattern = 336;
  EXPECT_EQ(d[pattern + 7], 7);  // packed size: 5 raw + 2
  const std::vector<uint8_t> cells(d.begin() + pattern + 9, d.begin() + pattern + 16);
  // The nine-byte pattern header comes first; then the five raw bytes, the 0x81 mask and the note.
  EXPECT_EQ(cells, (std::vector<uint8_t>{49, 1, 0x40, 0xF, 0x06, 0x81, 49}));

  const size_t empty_at = pattern + 16, one_at = empty_at + 33;  // an empty instrument takes 33 bytes
  EXPECT_EQ(d[empty_at + 27], 0);
  EXPECT_EQ(d[one_at + 27], 2);
  const size_t h8 = one_at + 263, h16 = h8 + 40;
  // An 8-bit sample stores its length, loop start and loop length in frames: 3, 1 and 2.
  EXPECT_EQ(U32(d, h8), 3u);
  EXPECT_EQ(U32(d, h8 + 4), 1u);
  EXPECT_EQ(U32(d, h8 + 8), 2u);
  // A type byte of 1 is a forward loop, read as type & 3 the way song_test reads it.
  EXPECT_EQ(d[h8 + 14], 1);
  EXPECT_EQ(U32(d, h16), 6u);  // 16-bit lengths are in bytes
  EXPECT_EQ(d[h16 + 14], 0x10);
  const std::vector<uint8_t> data(d.begin() + long(h16 + 40), d.end());
  // 8-bit deltas 10, -10, -1; then 16-bit deltas 1000, -2000, 1000 little-endian.
  EXPECT_EQ(data, (std::vector<uint8_t>{10, 246, 255, 0xE8, 0x03, 0x30, 0xF8, 0xE8, 0x03}));
}

TEST(XmWriter, RefusesRecordsThatWouldWriteABrokenFile) {
  // A ten-frame sample changed by the lambda, alone in one instrument.
  auto sample_with = [](std::function<void(XmSample&)> change) {
    XmInstrument ins;
    XmSample s;
    s.frames.assign(10, 0);
    change(s);
    ins.samples = {s};
    return WithInstruments({ins});
  };
  // A four-frame sample keeps the instrument playable, so only the changed volume envelope is
  // wrong.
  auto envelope_with = [](std::function<void(XmEnvelope&)> change) {
    XmInstrument ins;
    ins.samples.resize(1);
    ins.samples[0].frames.assign(4, 0);
    change(ins.volume_envelope);
    return WithInstruments({ins});
  };
  XmModule missing_pattern = Tiny(1);
  // The module has only pattern 0, so order 3 points at nothing.
  missing_pattern.orders.push_back(3);
  XmModule short_cells = Tiny(1);
  short_cells.patterns[0].cells.pop_back();
  XmModule bad_map = sample_with([](XmSample&) {});
  // The instrument has one sample, number 0, so a note map entry of 1 names none.
  bad_map.instruments[0].note_map[40] = 1;

  const std::pair<const char*, XmModule> cases[] = {
      {"order names a missing pattern", missing_pattern},
      {"cells do not fill the pattern", short_cells},
      {"loop past the end", sample_with([](XmSample& s) { s.loop = XmLoop::kForward; s.loop_start = 8; s.loop_length = 4; })},
      {"loop of length 0", sample_with([](XmSample& s) { s.loop = XmLoop::kPingPong; s.loop_start = 2; })},
      {"8-bit value out of range", sample_with([](XmSample& s) { s.frames[3] = 200; })},
      {"note map names a missing sample", bad_map},
      {"envelope ticks fall", envelope_with([](XmEnvelope& e) { e.points = {{0, 64}, {10, 32}, {5, 0}}; })},
      {"envelope value above 64", envelope_with([](XmEnvelope& e) { e.points = {{0, 65}}; })},
      {"sustain past the points", envelope_with([](XmEnvelope& e) { e.points = {{0, 64}}; e.sustain = 1; })},
      {"loop with one end", envelope_with([](XmEnvelope& e) { e.points = {{0, 64}, {4, 0}}; e.loop_start = 0; })},
  };
  // WriteXm must throw std::invalid_argument for every case rather than write the file.
  for (const auto& [what, module] : cases) EXPECT_THROW(WriteXm(module), std::invalid_argument) << what;
}

TEST(Synth, TuningMakesCFourSoundAtMiddleC) {
  const struct {
    double frequency, rate;
    int relative_note, finetune;
  } cases[] = {
      {261.6255653, 8363, 0, 0},
      {261.6255653, 8363 * 2, 12, 0},
      {523.2511306, 8363 * 2, 0, 0},
      {8363.0 * 2 / 128, 8363 * 2, 24, 2},   // the bass cycle: a little under C3
      {261.6255653 * std::pow(2.0, 0.6 / 12), 8363, -1, 51},  // 0.6 semitone sharp
  };
  for (const auto& c : cases) {
    // The third case shows that doubling the frequency and the rate together leaves the tuning the
    // same as the first case.
    const Tuning t = TuneTo(c.frequency, c.rate);
    EXPECT_EQ(t.relative_note, c.relative_note) << c.frequency << " Hz at " << c.rate;
    EXPECT_EQ(t.finetune, c.finetune) << c.frequency << " Hz at " << c.rate;
  }
}

}  // namespace
}  // namespace datagen
