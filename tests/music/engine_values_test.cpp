// The replay engine's values tick by tick, for small built modules whose
// expected values are worked out by hand from the engine's formulas:
// envelopes, fadeout, autovibrato, the modulators and the effects that a
// whole-song comparison would not notice if they drifted.
//
// The master volume is 32, so a voice's final volume is
// (envelope x volume x 4) / 64 at full fadeout and global volume, 0..256.
// Periods are linear: note 49 (C-4) is 4608, and a period offset of d
// changes the frequency by 2^(-d / 768).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "music/periods.h"
#include "music/xm_player.h"
#include "tests/music/xm_builder.h"

namespace music {
namespace {

using test::Cell;
using test::Row;
using test::TestInstrument;
using test::XmBuilder;

constexpr uint8_t kC4 = 49;      // period 4608
constexpr uint8_t kC5 = 61;      // period 3840
constexpr uint8_t kKeyOff = 97;

struct Player {
  Player(const std::vector<Row>& rows, int speed, TestInstrument instrument = test::SimpleInstrument()) {
    XmBuilder b;
    b.speed = speed;
    b.patterns = {rows};
    b.patterns[0].resize(std::max<size_t>(rows.size(), 32));
    b.instruments = {std::move(instrument)};
    const auto bytes = b.Build();
    loaded = player.Load(bytes.data(), int32_t(bytes.size()));
    for (int i = 0; i < audio::MusicSource::kMaxChannels; ++i) player.channel_voices[i] = &voices[i];
    player.SetMasterVolume(32);
    player.Restart();
    for (int i = 1; i < speed; ++i) player.Tick();  // the lead-in before the first row
  }
  // Plays `ticks` ticks from the first row's on and records `what` after each.
  std::vector<int> Record(int ticks, const std::function<int(const XmPlayer&, const audio::Voice&)>& what) {
    std::vector<int> seen;
    for (int i = 0; i < ticks; ++i) {
      player.Tick();
      seen.push_back(what(player, voices[0]));
    }
    return seen;
  }
  XmPlayer player;
  audio::Voice voices[audio::MusicSource::kMaxChannels];
  int loaded = 0;
};

int Volume(const XmPlayer&, const audio::Voice& v) { return v.volume; }
int Panning(const XmPlayer&, const audio::Voice& v) { return v.panning; }
int ChannelVolume(const XmPlayer& p, const audio::Voice&) { return p.channel(0).volume; }
int ChannelPanning(const XmPlayer& p, const audio::Voice&) { return p.channel(0).panning; }
int ChannelPeriod(const XmPlayer& p, const audio::Voice&) { return p.channel(0).period; }

TestInstrument WithVolumeEnvelope(test::TestEnvelope envelope, uint16_t fadeout = 0) {
  TestInstrument in = test::SimpleInstrument();
  in.volume_envelope = std::move(envelope);
  in.fadeout = fadeout;
  return in;
}

TEST(EngineEnvelopes, VolumeEnvelopeInterpolatesLoopsAndSustains) {
  struct Case {
    const char* what;
    test::TestEnvelope envelope;
    std::vector<Row> rows;
    int speed;
    std::vector<int> volumes;  // from the note's tick on
  } cases[] = {
      {"interpolated between points (0,0) and (3,64), truncated",
       {{{0, 0}, {3, 64}}, 1}, {Row{Cell{kC4, 1}}}, 8, {0, 84, 168, 256, 256, 256}},
      {"looping from point 0 (x 0) to point 1 (x 4)",
       {{{0, 0}, {4, 64}}, 5, 0, 0, 1}, {Row{Cell{kC4, 1}}}, 16, {0, 64, 128, 192, 0, 64, 128, 192, 0}},
      {"held at the sustain point (x 2) until the key-off, then on to the end",
       {{{0, 64}, {2, 32}, {6, 0}}, 3, 1},
       {Row{Cell{kC4, 1}}, Row{Cell{kKeyOff}}}, 6,
       {256, 192, 128, 128, 128, 128, 128, 96, 64, 32, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Player p(c.rows, c.speed, WithVolumeEnvelope(c.envelope));
    ASSERT_NE(p.loaded, 0);
    EXPECT_EQ(p.Record(int(c.volumes.size()), Volume), c.volumes);
  }
}

// After the key-off the fadeout falls by twice the instrument's speed each
// tick: 4096 takes 65536 to 0 in eight ticks, the volume with it.
TEST(EngineEnvelopes, FadeoutAfterTheKeyOff) {
  Player p({Row{Cell{kC4, 1}}, Row{Cell{kKeyOff}}}, 4,
           WithVolumeEnvelope({{{0, 64}, {10, 64}}, 3, 0}, 4096));
  EXPECT_EQ(p.Record(14, Volume),
            (std::vector<int>{256, 256, 256, 256, 256, 224, 192, 160, 128, 96, 64, 32, 0, 0}));
}

// The panning envelope moves the channel's panning by (E - 32) / 32 of the
// room to the nearer side: all of it from the centre, half of it at 64.
TEST(EngineEnvelopes, PanningEnvelope) {
  for (uint8_t panning : {uint8_t(128), uint8_t(64)}) {
    SCOPED_TRACE(int(panning));
    TestInstrument in = test::SimpleInstrument();
    in.samples[0].panning = panning;
    in.panning_envelope = {{{0, 0}, {4, 64}}, 1};
    Player p({Row{Cell{kC4, 1}}}, 8, in);
    const std::vector<int> expected =
        panning == 128 ? std::vector<int>{0, 64, 128, 192, 256, 256} : std::vector<int>{0, 32, 64, 96, 128, 128};
    EXPECT_EQ(p.Record(6, Panning), expected);
  }
}

// Sine autovibrato, rate 64 (a quarter turn a tick), depth 8, sweep 2: the
// first tick's value is scaled by 0 / 2, the second's by 1 / 2, then full.
TEST(EngineAutovibrato, SineWithSweep) {
  TestInstrument in = test::SimpleInstrument();
  in.vibrato_type = 0;
  in.vibrato_sweep = 2;
  in.vibrato_depth = 8;
  in.vibrato_rate = 64;
  Player p({Row{Cell{kC4, 1}}}, 16, in);
  const std::vector<int> offsets = {0, 0, -4, 0, 8, 0, -8, 0, 8};
  for (size_t tick = 0; tick < offsets.size(); ++tick) {
    p.player.Tick();
    EXPECT_EQ(p.player.channel(0).autovibrato_offset, offsets[tick]) << "tick " << tick;
    EXPECT_FLOAT_EQ(p.voices[0].frequency, PeriodToFrequency(4608 + offsets[tick], true)) << "tick " << tick;
  }
}

TEST(EnginePitch, TonePortamentoSpeedAndMemory) {
  Player p({Row{Cell{kC4, 1}}, Row{Cell{kC5, 1, 0, 0x03, 0x10}}, Row{Cell{0, 0, 0, 0x03, 0x00}}}, 4);
  EXPECT_EQ(p.Record(12, ChannelPeriod),
            (std::vector<int>{4608, 4608, 4608, 4608, 4608, 4544, 4480, 4416, 4416, 4352, 4288, 4224}));
}

// With glissando on, the shadow period slides by 20 a tick and the period
// snaps to the nearest semitone of the grid.
TEST(EnginePitch, GlissandoSnapsToSemitones) {
  Player p({Row{Cell{kC4, 1}}, Row{Cell{0, 0, 0, 0x0E, 0x31}}, Row{Cell{kC5, 1, 0, 0x03, 0x05}}}, 6);
  const std::vector<int> periods = p.Record(18, ChannelPeriod);
  EXPECT_EQ(std::vector<int>(periods.begin() + 12, periods.end()),
            (std::vector<int>{4608, 4608, 4544, 4544, 4544, 4480}));
}

// Vibrato 4 84 (speed 8, depth 4): sine steps of a quarter of the table,
// the position turning negative past 31, the offset with it; a positive
// offset lowers the pitch.
TEST(EnginePitch, VibratoOffsetsAndTheirSign) {
  Player p({Row{Cell{kC4, 1, 0, 0x04, 0x84}}}, 16);
  const std::vector<int> offsets = {0, 0, 22, 31, 22, -3, -24, -31};
  for (size_t tick = 0; tick < offsets.size(); ++tick) {
    p.player.Tick();
    EXPECT_EQ(p.player.channel(0).vibrato_offset, offsets[tick]) << "tick " << tick;
    EXPECT_FLOAT_EQ(p.voices[0].frequency, PeriodToFrequency(4608 + offsets[tick], true)) << "tick " << tick;
  }
  EXPECT_LT(PeriodToFrequency(4608 + 22, true), PeriodToFrequency(4608, true));
}

TEST(EnginePitch, RowPeriodEffects) {
  struct Case {
    const char* what;
    std::vector<Row> rows;
    std::vector<int> periods;  // each row's first tick, speed 2
  } cases[] = {
      {"X12 then X10 (memory): two up on each row",
       {Row{Cell{kC4, 1, 0, 0x21, 0x12}}, Row{Cell{0, 0, 0, 0x21, 0x10}}}, {4606, 4604}},
      {"X23: three down", {Row{Cell{kC4, 1, 0, 0x21, 0x23}}}, {4611}},
      {"E5F: finetune 112 for this note", {Row{Cell{kC4, 1, 0, 0x0E, 0x5F}}}, {4552}},
      {"E50: finetune -128", {Row{Cell{kC4, 1, 0, 0x0E, 0x50}}}, {4672}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Player p(c.rows, 2);
    const std::vector<int> periods = p.Record(int(c.periods.size()) * 2, ChannelPeriod);
    for (size_t row = 0; row < c.periods.size(); ++row) {
      EXPECT_EQ(periods[2 * row], c.periods[row]) << "row " << row;
      EXPECT_EQ(periods[2 * row + 1], c.periods[row]) << "row " << row << ", its second tick";
    }
  }
}

// Tremolo 7 48 (speed 4, depth 8) on volume 32, through the sine's
// negative half.
TEST(EngineVolume, TremoloDepth) {
  Player p({Row{Cell{kC4, 1, 0x30, 0x07, 0x48}}}, 16);
  EXPECT_EQ(p.Record(11, Volume),
            (std::vector<int>{128, 128, 176, 216, 244, 252, 244, 216, 176, 116, 68}));
}

TEST(EngineVolume, SlidesAndCuts) {
  struct Case {
    const char* what;
    std::vector<Row> rows;
    std::function<int(const XmPlayer&, const audio::Voice&)> what_to_see;
    std::vector<int> seen;  // speed 4
  } cases[] = {
      {"A02 slides down 2, A30 up 3, A00 keeps 3",
       {Row{Cell{kC4, 1, 0x30, 0x0A, 0x02}}, Row{Cell{0, 0, 0, 0x0A, 0x30}}, Row{Cell{0, 0, 0, 0x0A, 0x00}}},
       ChannelVolume, {32, 30, 28, 26, 26, 29, 32, 35, 35, 38, 41, 44}},
      {"H02 slides the global volume down 8, H40 up 16 to 256",
       {Row{Cell{kC4, 1, 0, 0x11, 0x02}}, Row{Cell{0, 0, 0, 0x11, 0x40}}},
       [](const XmPlayer& p, const audio::Voice&) { return p.global_volume(); },
       {256, 248, 240, 232, 232, 248, 256, 256}},
      {"K03 keys off on tick 3 (no envelope: silence)",
       {Row{Cell{kC4, 1, 0, 0x14, 0x03}}}, Volume, {256, 256, 256, 0}},
      {"EC2 cuts on tick 2", {Row{Cell{kC4, 1, 0, 0x0E, 0xC2}}}, Volume, {256, 256, 0, 0}},
      {"P20 slides the panning right 2, P05 left 5, P00 keeps 5",
       {Row{Cell{kC4, 1, 0, 0x19, 0x20}}, Row{Cell{0, 0, 0, 0x19, 0x05}}, Row{Cell{0, 0, 0, 0x19, 0x00}}},
       ChannelPanning, {128, 130, 132, 134, 134, 129, 124, 119, 119, 114, 109, 104}},
      {"volume column D4 slides the panning left 4, E3 right 3",
       {Row{Cell{kC4, 1, 0xD4}}, Row{Cell{0, 0, 0xE3}}},
       ChannelPanning, {128, 124, 120, 116, 116, 119, 122, 125}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Player p(c.rows, 4);
    EXPECT_EQ(p.Record(int(c.seen.size()), c.what_to_see), c.seen);
  }
}

// L05 puts both envelope cursors at tick 5 (whether or not the volume
// envelope has a sustain point).
TEST(EngineEnvelopes, SetEnvelopePositionMovesBothCursors) {
  TestInstrument in = WithVolumeEnvelope({{{0, 64}, {10, 0}}, 1});
  in.panning_envelope = {{{0, 32}, {10, 64}}, 1};
  Player q({Row{Cell{kC4, 1}}, Row{Cell{0, 0, 0, 0x15, 0x05}}}, 4, in);
  for (int i = 0; i < 5; ++i) q.player.Tick();
  EXPECT_EQ(q.player.channel(0).volume_cursor.position, 5);
  EXPECT_EQ(q.player.channel(0).panning_cursor.position, 5);
  EXPECT_EQ(q.voices[0].volume, 128);   // volume envelope 32
  EXPECT_EQ(q.voices[0].panning, 192);  // panning envelope 48
}

// 9xx starts the note xx x 256 frames in (900 uses the last offset); past
// the sample's end the note is silent.
TEST(EngineTrigger, SampleOffset) {
  TestInstrument in = test::SimpleInstrument(test::ConstantSample(1024));
  Player p({Row{Cell{kC4, 1, 0, 0x09, 0x02}}, Row{Cell{kC4, 1, 0, 0x09, 0x00}}, Row{Cell{kC4, 1, 0, 0x09, 0x05}}},
           2, in);
  p.player.Tick();
  EXPECT_EQ(p.voices[0].position, 512u);
  EXPECT_NE(p.voices[0].sample, nullptr);
  p.voices[0].position = 3;
  p.player.Tick();
  p.player.Tick();
  EXPECT_EQ(p.voices[0].position, 512u);
  p.player.Tick();
  p.player.Tick();
  EXPECT_EQ(p.voices[0].sample, nullptr);
}

// A key-off row with ED2 keys off on tick 2, not before, and puts the
// envelope back to its start with full fadeout.
TEST(EngineTrigger, NoteDelayedKeyOff) {
  Player p({Row{Cell{kC4, 1}}, Row{Cell{kKeyOff, 0, 0, 0x0E, 0xD2}}}, 6,
           WithVolumeEnvelope({{{0, 64}, {20, 0}}, 1}));
  std::vector<int> key_off, position, volume;
  for (int tick = 0; tick < 9; ++tick) {
    p.player.Tick();
    key_off.push_back(p.player.channel(0).key_off);
    position.push_back(p.player.channel(0).volume_cursor.position);
    volume.push_back(p.voices[0].volume);
  }
  EXPECT_EQ(key_off, (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 0, 1}));
  EXPECT_EQ(position, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 0}));
  EXPECT_EQ(volume[7], 164);  // envelope 41.6 at tick 7
  EXPECT_EQ(volume[8], 256);
  EXPECT_EQ(p.player.channel(0).fadeout, 65536);
}

}  // namespace
}  // namespace music
