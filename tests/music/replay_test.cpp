// The replay engine and its effects, driven tick by tick without a device.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "music/periods.h"
#include "music/xm_player.h"
#include "tests/music/xm_builder.h"

namespace music {
namespace {

using test::Cell;
using test::Row;
using test::XmBuilder;

// A player whose channels play into voices of the test's own.
struct Harness {
  // Each channel plays into the matching entry of voices, so tests read a channel's output from
  // voices[i]; the volume expectations below assume master volume 10.
  explicit Harness(const XmBuilder& builder) {
    const auto bytes = builder.Build();
    loaded = player.Load(bytes.data(), int32_t(bytes.size()));
    for (int i = 0; i < audio::MusicSource::kMaxChannels; ++i) player.channel_voices[i] = &voices[i];
    player.SetMasterVolume(10);
    player.Restart();
  }
  // Ticks until the next row has been read (and its first tick played).
  void NextRow() {
    const int order = player.played_order(), row = player.played_row();
    // Stops on the first tick of a row read, where tick_counter() is 0. The i > 0 clause still
    // stops when a jump lands on the same order and row, and the 1000-tick cap ends the wait in a
    // song that stops reading rows.
    for (int i = 0; i < 1000; ++i) {
      player.Tick();
      if (player.tick_counter() == 0 && (player.played_order() != order || player.played_row() != row ||
                                         i > 0))
        return;
    }
  }
  std::pair<int, int> Position() const { return {player.played_order(), player.played_row()}; }

  XmPlayer player;
  // The player points into this array, so a copied Harness would drive the original's voices.
  audio::Voice voices[audio::MusicSource::kMaxChannels];
  int loaded = 0;
};

// Plays each pattern once, in the given order; speed 1 means one tick per row.
XmBuilder Song(std::vector<std::vector<Row>> patterns, int speed = 1) {
  XmBuilder b;
  b.speed = speed;
  b.patterns = std::move(patterns);
  b.instruments = {test::SimpleInstrument()};
  b.orders.clear();
  for (size_t i = 0; i < b.patterns.size(); ++i) b.orders.push_back(uint8_t(i));
  return b;
}

std::vector<Row> Rows(int count) { return std::vector<Row>(size_t(count)); }

TEST(Replay, TickRateFollowsTheTempo) {
  Harness h(Song({Rows(4)}));
  ASSERT_NE(h.loaded, 0);
  // 125 BPM gives 125 x 2 / 5 = 50 ticks per second, which is 882 frames per tick at 44100 Hz.
  h.player.Tick();
  EXPECT_FLOAT_EQ(h.player.GetTickRate(), 50.0f);
  EXPECT_EQ(int(44100.0f / h.player.GetTickRate()), 882);
}

TEST(Replay, FirstRowIsReadOnTheSpeedthTick) {
  auto pattern = Rows(4);
  pattern[0] = Row{Cell{49, 1}};
  Harness h(Song({pattern}, 6));
  // Ticks 1 to 5 are lead-in, with no row read yet.
  for (int tick = 1; tick <= 5; ++tick) {
    h.player.Tick();
    EXPECT_EQ(h.player.played_row(), -1) << tick;
    EXPECT_EQ(h.player.channel(0).playing, 0);
  }
  // The sixth tick reads row 0 and starts note 49 on the instrument's first sample.
  h.player.Tick();
  EXPECT_EQ(h.Position(), std::make_pair(0, 0));
  EXPECT_EQ(h.player.channel(0).playing, 1);
  EXPECT_EQ(h.voices[0].sample, &h.player.song().instruments[0].samples[0]->sample);
}

TEST(Replay, MissingPatternPlaysAsSixtyFourEmptyRows) {
  XmBuilder b = Song({Rows(8)});
  b.orders = {7, 0};  // pattern 7 does not exist
  Harness h(b);
  int rows_in_first_order = 0;
  for (int i = 0; i < 100 && h.player.played_order() != 1; ++i) {
    h.NextRow();
    if (h.player.played_order() == 0) ++rows_in_first_order;
  }
  EXPECT_EQ(rows_in_first_order, 64);
  EXPECT_EQ(h.Position(), std::make_pair(1, 0));
}

TEST(Replay, KeyOffByK00) {
  struct Case {
    const char* what;
    bool volume_envelope;
    bool silent;
  } cases[] = {
      {"without a volume envelope the channel falls silent at once", false, true},
      {"with a sustained volume envelope it keeps sounding", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto pattern = Rows(4);
    pattern[0] = Row{Cell{49, 1}};
    pattern[1] = Row{Cell{0, 0, 0, 0x14, 0x00}};
    XmBuilder b = Song({pattern});
    // Type 3 is an envelope with a sustain point, and sustain 0 holds it at level 64, so the
    // key-off does not silence the channel at once.
    if (c.volume_envelope) b.instruments[0].volume_envelope = {{{0, 64}, {100, 0}}, 3, 0};
    Harness h(b);
    h.NextRow();
    EXPECT_EQ(h.voices[0].volume, 80);  // 64 at master volume 10 of 32
    h.NextRow();
    EXPECT_EQ(h.player.channel(0).key_off, 1);
    EXPECT_EQ(h.voices[0].volume == 0, c.silent);
  }
}

TEST(Replay, NotePushedPastTheRangeIsDropped) {
  struct Case {
    int note, relative;
    bool plays;
  } cases[] = {{89, 30, true}, {90, 30, true}, {91, 30, false}, {96, 30, false}, {1, -1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "note " << c.note << " relative " << c.relative);
    auto pattern = Rows(2);
    pattern[0] = Row{Cell{uint8_t(c.note), 1}};
    XmBuilder b = Song({pattern});
    b.instruments[0].samples[0].relative_note = int8_t(c.relative);
    Harness h(b);
    h.NextRow();
    EXPECT_EQ(h.player.channel(0).playing == 1, c.plays);
  }
}

// B is position jump and D is pattern break, whose parameter reads as decimal digits (0x12 is row
// 12). B's order wins, D's row is kept only when D follows B, and a B past the last order goes to
// the restart position.
TEST(Replay, JumpAndBreakOnOneRow) {
  struct Case {
    const char* what;
    Row row;
    std::pair<int, int> next;
  } cases[] = {
      {"B before D: B's order, D's row", Row{Cell{0, 0, 0, 0x0B, 2}, Cell{0, 0, 0, 0x0D, 0x05}}, {2, 5}},
      {"D before B: B's order, row 0", Row{Cell{0, 0, 0, 0x0D, 0x05}, Cell{0, 0, 0, 0x0B, 2}}, {2, 0}},
      {"D alone: the next order", Row{Cell{0, 0, 0, 0x0D, 0x12}}, {1, 12}},
      {"B past the song: the restart position", Row{Cell{0, 0, 0, 0x0B, 9}}, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto first = Rows(16);
    first[0] = c.row;
    Harness h(Song({first, Rows(16), Rows(16)}));
    h.NextRow();
    ASSERT_EQ(h.Position(), std::make_pair(0, 0));
    h.NextRow();
    EXPECT_EQ(h.Position(), c.next);
  }
}

TEST(Replay, PatternLoopPlaysRowsThreeTimes) {
  auto pattern = Rows(12);
  // E60 marks row 4 as the loop start and E62 jumps back to it twice, so 9 + 5 + 5 = 19 rows are
  // read before row 9.
  pattern[4] = Row{Cell{0, 0, 0, 0x0E, 0x60}};
  pattern[8] = Row{Cell{0, 0, 0, 0x0E, 0x62}};
  Harness h(Song({pattern}));
  std::vector<int> rows;
  for (int i = 0; i < 19; ++i) {
    h.NextRow();
    rows.push_back(h.player.played_row());
  }
  const std::vector<int> expected = {0, 1, 2, 3, 4, 5, 6, 7, 8, 4, 5, 6, 7, 8, 4, 5, 6, 7, 8};
  EXPECT_EQ(rows, expected);
  h.NextRow();
  EXPECT_EQ(h.player.played_row(), 9);
}

TEST(Replay, ArpeggioSequence) {
  for (bool linear : {true, false}) {
    SCOPED_TRACE(linear ? "linear" : "amiga");
    auto pattern = Rows(2);
    // Arpeggio 0x37 steps the pitch by 0, 7 and 3 semitones on successive ticks. Six ticks at
    // speed 6 reach the row's first tick, which gives the base pitch.
    pattern[0] = Row{Cell{49, 1, 0, 0x00, 0x37}};
    XmBuilder b = Song({pattern}, 6);
    b.linear = linear;
    Harness h(b);
    for (int i = 0; i < 6; ++i) h.player.Tick();
    const double base = h.voices[0].frequency;
    const int expected_semitones[6] = {0, 7, 3, 0, 7, 3};
    for (int tick = 0; tick < 6; ++tick) {
      if (tick > 0) h.player.Tick();
      // Amiga pitches come from whole-number periods, hence the looser tolerance.
      const double semitones = 12.0 * std::log2(h.voices[0].frequency / base);
      EXPECT_NEAR(semitones, expected_semitones[tick], linear ? 1e-4 : 0.05) << "tick " << tick;
    }
  }
}

TEST(Replay, SpeedZeroStopsReadingRows) {
  auto pattern = Rows(8);
  // F00 sets speed 0, after which no further row is read.
  pattern[1] = Row{Cell{0, 0, 0, 0x0F, 0x00}};
  Harness h(Song({pattern}));
  h.NextRow();
  h.NextRow();
  ASSERT_EQ(h.player.played_row(), 1);
  for (int i = 0; i < 200; ++i) h.player.Tick();
  EXPECT_EQ(h.player.played_row(), 1);
  EXPECT_EQ(h.player.speed(), 0);
}

TEST(Replay, SpeedAndTempoFromF) {
  auto pattern = Rows(4);
  // An F parameter below 0x20 sets the speed, and one from 0x20 up sets the BPM; 32 BPM gives 32 x
  // 2 / 5 = 12.8 ticks per second.
  pattern[0] = Row{Cell{0, 0, 0, 0x0F, 0x1F}};
  pattern[1] = Row{Cell{0, 0, 0, 0x0F, 0x20}};
  Harness h(Song({pattern}));
  h.NextRow();
  EXPECT_EQ(h.player.speed(), 31);
  EXPECT_EQ(h.player.bpm(), 125);
  h.NextRow();
  EXPECT_EQ(h.player.bpm(), 32);
  h.player.Tick();
  EXPECT_FLOAT_EQ(h.player.GetTickRate(), 12.8f);
}

// The expected volumes fit 64 x master / 8: 80 at master 10 and 256 at master 32. Volume column
// 0x30, C20 and G20 each bring the level to 32 of 64, giving 128; GFF would exceed 256 and is
// capped there.
TEST(Replay, VolumeFormula) {
  struct Case {
    const char* what;
    Row row;
    int master;
    int volume;
  } cases[] = {
      {"full volume at master 10", Row{Cell{49, 1}}, 10, 80},
      {"full volume at master 32", Row{Cell{49, 1}}, 32, 256},
      {"volume column 0x30", Row{Cell{49, 1, 0x30}}, 32, 128},
      {"C20", Row{Cell{49, 1, 0, 0x0C, 0x20}}, 32, 128},
      {"global volume G20", Row{Cell{49, 1, 0, 0x10, 0x20}}, 32, 128},
      {"global volume GFF: the final volume is limited to 256", Row{Cell{49, 1, 0, 0x10, 0xFF}}, 32,
       256},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto pattern = Rows(2);
    pattern[0] = c.row;
    Harness h(Song({pattern}));
    h.player.SetMasterVolume(c.master);
    h.NextRow();
    EXPECT_EQ(h.voices[0].volume, c.volume);
  }
}

// Linear periods are 7680 - 64 x note - finetune / 2, so 4608 at note 48 and 4545 at finetune 127.
// Amiga periods are 1712 at note 48 and halve each octave, with 1712 x 16 = 27392 at note 0 and 28
// for notes 119 and 130.
TEST(Periods, NoteToPeriod) {
  struct Case {
    int note, finetune;
    bool linear;
    int period;
  } cases[] = {
      {0, 0, true, 7680},   {48, 0, true, 4608},  {48, -128, true, 4672}, {48, 127, true, 4545},
      {0, 0, false, 27392}, {48, 0, false, 1712}, {60, 0, false, 856},    {72, 0, false, 428},
      {119, 0, false, 28},  {130, 0, false, 28},  {48, -128, false, 1812}, {48, 127, false, 1712},
  };
  for (const Case& c : cases)
    EXPECT_EQ(NoteToPeriod(c.note, c.finetune, c.linear), c.period)
        << c.note << " " << c.finetune << " " << c.linear;
  EXPECT_EQ(AmigaPeriods()[120], 26);
  // Both note-48 periods sound at 8363 Hz.
  EXPECT_FLOAT_EQ(PeriodToFrequency(4608, true), 8363.0f);
  EXPECT_NEAR(PeriodToFrequency(1712, false), 8363.0, 1.0);
}

// Each note owns the periods from its own down to just above the next note's: 1700 and 1712 give
// 48, and 1713 gives 47.
TEST(Periods, NearestNoteTable) {
  const NearestNoteTable table;
  struct Case {
    int period, note;
  } cases[] = {{0, 0},     {1712, 48}, {1700, 48}, {1713, 47}, {1616, 49},
               {9999, 17}, {10000, 17}, {9664, 18}, {1, 95},   {26, 95}};
  for (const Case& c : cases) EXPECT_EQ(table[c.period], c.note) << c.period;
}

TEST(Periods, Tables) {
  EXPECT_EQ(kVibratoSine[0], 0);
  EXPECT_EQ(kVibratoSine[16], 255);
  EXPECT_EQ(kVibratoSine[31], 24);
  EXPECT_EQ(AutovibratoSine()[0], 0);
  EXPECT_EQ(AutovibratoSine()[64], -64);
  EXPECT_EQ(AutovibratoSine()[192], 64);
}

}  // namespace
}  // namespace music
