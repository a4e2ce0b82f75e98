// The music module: deterministic, within the size the program reads, laid
// out as the loader reads it, using the instruments and effects it is meant
// to exercise, and with sync codes that carry the timeline through every part.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "music/xm_player.h"
#include "tools/datagen/song.h"
#include "tools/datagen/xm_timing.h"

namespace datagen {
namespace {

const std::vector<uint8_t>& Song() {
  static const std::vector<uint8_t> song = MakeSong();
  return song;
}

TEST(Song, TwoRunsGiveIdenticalBytesWithinTheReadLimit) {
  const std::vector<uint8_t> again = MakeSong();
  EXPECT_TRUE(again == Song());
  EXPECT_LT(Song().size(), 1048576u);  // the program reads at most 1 MiB
}

// ---- the file as the loader reads it ----------------------------------------

// Walks the module at the fixed offsets the loader uses (patterns at 336,
// instrument headers of 263 bytes, or 33 without samples, sample headers of
// 40), checking every read against the data.
struct SampleInfo {
  bool sixteen_bit;
  int loop_type;
  uint32_t frames, loop_start, loop_end;
};
struct InstrumentInfo {
  std::vector<SampleInfo> samples;
  uint8_t volume_type = 0, panning_type = 0, volume_points = 0, panning_points = 0;
  uint8_t vibrato_depth = 0, vibrato_rate = 0;
  uint16_t fadeout = 0;
};
struct ModuleInfo {
  std::string error;
  int channels = 0, song_length = 0, restart = 0;
  std::vector<InstrumentInfo> instruments;
};

ModuleInfo Fail(const char* error) {
  ModuleInfo m;
  m.error = error;
  return m;
}

ModuleInfo ReadLikeTheLoader(const std::vector<uint8_t>& d) {
  ModuleInfo m;
  auto need = [&](size_t at, size_t n) { return at + n <= d.size(); };
  auto u16 = [&](size_t at) { return uint32_t(d[at] | d[at + 1] << 8); };
  auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
  if (!need(0, 336) || std::string(d.begin(), d.begin() + 17) != "Extended Module: ") return Fail("header");
  m.song_length = int(u16(64));
  m.restart = int(u16(66));
  m.channels = int(u16(68));
  const uint32_t patterns = u16(70), instruments = u16(72);
  size_t at = 336;
  for (uint32_t p = 0; p < patterns; ++p) {
    if (!need(at, 9)) return Fail("pattern header past the end");
    const uint32_t rows = u16(at + 5), packed = u16(at + 7);
    if (!need(at + 9, packed)) return Fail("pattern data past the end");
    size_t pos = at + 9;
    for (uint32_t r = 0; packed && r < rows; ++r) {
      for (int c = 0; c < m.channels; ++c) {
        if (pos >= at + 9 + packed) return Fail("rows overrun the packed size");
        const uint8_t b = d[pos++];
        if (b & 0x80) {
          for (int bit = 0; bit < 5; ++bit) pos += (b >> bit) & 1;
        } else {
          pos += 4;
        }
      }
    }
    if (pos != at + 9 + packed) return Fail("rows do not fill the packed size");
    at = pos;
  }
  for (uint32_t i = 0; i < instruments; ++i) {
    if (!need(at, 29)) return Fail("instrument header past the end");
    const uint32_t count = u16(at + 27);
    if (count == 0) {
      at += 33;
      m.instruments.push_back({});
      continue;
    }
    if (count > 16 || !need(at, 263 + 40 * count)) return Fail("sample headers past the end");
    InstrumentInfo ins;
    ins.volume_points = d[at + 225];
    ins.panning_points = d[at + 226];
    ins.volume_type = d[at + 233];
    ins.panning_type = d[at + 234];
    ins.vibrato_depth = d[at + 237];
    ins.vibrato_rate = d[at + 238];
    ins.fadeout = uint16_t(u16(at + 239));
    size_t h = at + 263;
    size_t data = h + 40 * count;
    for (uint32_t s = 0; s < count; ++s, h += 40) {
      const bool wide = d[h + 14] & 0x10;
      const uint32_t width = wide ? 2 : 1;
      SampleInfo info{wide, d[h + 14] & 3, u32(h) / width, u32(h + 4) / width, (u32(h + 4) + u32(h + 8)) / width};
      ins.samples.push_back(info);
      data += size_t(info.frames) * width;
    }
    if (data > d.size()) return Fail("sample data past the end");
    at = data;
    m.instruments.push_back(ins);
  }
  if (at != d.size()) return Fail("bytes left over after the last instrument");
  return m;
}

TEST(Song, ModuleReadsAtTheLoadersOffsetsAndUsesEveryKindOfSample) {
  const ModuleInfo m = ReadLikeTheLoader(Song());
  ASSERT_EQ(m.error, "");
  EXPECT_GE(m.channels, 8);
  EXPECT_LE(m.channels, 32);
  EXPECT_LT(m.restart, m.song_length);

  std::set<std::pair<bool, int>> kinds;  // (16-bit, loop type)
  bool volume_sustain = false, volume_loop = false, panning_loop = false, panning_sustain = false;
  bool fadeout = false, autovibrato = false;
  for (const InstrumentInfo& ins : m.instruments) {
    for (const SampleInfo& s : ins.samples) {
      kinds.insert({s.sixteen_bit, s.loop_type});
      EXPECT_GT(s.frames, 0u);
      if (s.loop_type) {
        EXPECT_LT(s.loop_start, s.loop_end);
        EXPECT_LE(s.loop_end, s.frames);
      }
    }
    // An enabled envelope has 1..12 points; its flags are what plays.
    if (ins.volume_type & 1) {
      EXPECT_TRUE(ins.volume_points >= 1 && ins.volume_points <= 12);
    }
    if (ins.panning_type & 1) {
      EXPECT_TRUE(ins.panning_points >= 1 && ins.panning_points <= 12);
    }
    volume_sustain |= (ins.volume_type & 3) == 3;
    volume_loop |= (ins.volume_type & 5) == 5;
    panning_sustain |= (ins.panning_type & 3) == 3;
    panning_loop |= (ins.panning_type & 5) == 5;
    fadeout |= ins.fadeout > 0;
    autovibrato |= ins.vibrato_depth > 0 && ins.vibrato_rate > 0;
  }
  for (bool wide : {false, true}) EXPECT_TRUE(kinds.count({wide, 0})) << "unlooped sample of 16-bit=" << wide;
  EXPECT_TRUE(kinds.count({false, 1}) || kinds.count({true, 1})) << "forward loop";
  EXPECT_TRUE(kinds.count({false, 2}) || kinds.count({true, 2})) << "pingpong loop";
  EXPECT_TRUE(volume_sustain && volume_loop && panning_sustain && panning_loop);
  EXPECT_TRUE(fadeout && autovibrato);
}

TEST(Song, PatternsUseTheEffectSetOfTheReplayEngine) {
  const XmSongTiming t = FollowXm(Song());
  ASSERT_TRUE(t.ok) << t.error;
  const std::set<int> used(t.effects_used.begin(), t.effects_used.end());
  const std::map<int, const char*> wanted = {
      {255, "arpeggio"}, {1, "portamento up"}, {2, "portamento down"}, {3, "tone portamento"},
      {4, "vibrato"}, {6, "vibrato and volume slide"}, {7, "tremolo"}, {8, "panning"},
      {10, "volume slide"}, {11, "pattern jump"}, {13, "pattern break"}, {15, "speed and tempo"},
      {27, "multi-retrig"}, {32, "sync code"}, {230, "pattern loop"}, {233, "retrig"},
      {237, "note delay"}, {238, "pattern delay"}};
  for (const auto& [effect, name] : wanted) EXPECT_TRUE(used.count(effect)) << name;
  const std::set<int> columns(t.volume_commands_used.begin(), t.volume_commands_used.end());
  for (int command : {1, 2, 3, 7, 12}) EXPECT_TRUE(columns.count(command)) << "volume column " << command;
}

// The program's own loader takes the module, and its replay engine, ticked
// with the sync clock advanced as the output device advances it, posts the
// sync codes at the times the cue sheet gives.
TEST(Song, ProgramsReplayEnginePostsTheCueSheet) {
  music::XmPlayer player;
  ASSERT_EQ(player.Load(Song().data(), int32_t(Song().size())), 12) << player.LoadError();
  const XmSongTiming timing = FollowXm(Song());
  ASSERT_TRUE(timing.ok);

  std::vector<std::pair<int, int>> posted;  // (code, ms)
  double now = 0;
  while (now < timing.length_ms) {
    player.sync_clock = int32_t(now);
    player.Tick();
    now += 1000.0 / player.GetTickRate();
    for (audio::SyncEvent& e : player.sync_queue) {
      const int32_t time = e.time.load();
      if (time == -1) continue;
      posted.push_back({e.value, time});
      e.time.store(-1);
    }
  }
  const std::vector<Cue> cues = CueSheet(Song());
  ASSERT_EQ(posted.size(), cues.size());
  for (size_t i = 0; i < cues.size(); ++i) {
    EXPECT_EQ(posted[i].first, cues[i].code) << "cue " << i;
    EXPECT_NEAR(posted[i].second, double(cues[i].ms), 1.0) << "cue " << i;
  }
}

// ---- the cue sheet and the timeline -----------------------------------------

TEST(Song, CueSheetHasEveryCodeInTimelineOrder) {
  const std::vector<Cue> cues = CueSheet(Song());
  ASSERT_FALSE(cues.empty());
  std::string codes;
  for (const Cue& c : cues) codes += std::to_string(c.code) + " ";
  // Opening: 2 fades the picture, the first 240 arms, later 240s switch and
  // 1s flash, 5 ends it; 6 ends the first scene; 224s in the blobs, 7 ends
  // them; 6 ends the second scene; 208s in the wire, 10 ends it; 12 ends the
  // morph; 255 ends the song.
  const std::regex timeline("^2 240 (240 |1 )*5 6 (224 )+7 6 (208 )+10 12 255 $");
  EXPECT_TRUE(std::regex_match(codes, timeline)) << codes;
  for (size_t i = 1; i < cues.size(); ++i) EXPECT_LE(cues[i - 1].ms, cues[i].ms);
}

// Plays the timeline against the cue sheet the way the parts poll: each
// part drains its codes at its start, counts occurrences, and ends on its
// code. Returns the start time of each part (and of the end part).
std::vector<double> PartStarts(const std::vector<Cue>& cues) {
  struct Part {
    std::vector<int> drains;
    int end_code;
  };
  const Part parts[] = {{{}, 5}, {{6}, 6}, {{240}, 7}, {{6}, 6}, {{240, 208, 10}, 10}, {{12}, 12}};
  std::vector<double> starts;
  std::vector<bool> consumed(cues.size(), false);
  double now = 0;
  for (const Part& part : parts) {
    starts.push_back(now);
    auto drains = [&](int code) { return std::count(part.drains.begin(), part.drains.end(), code) > 0; };
    for (size_t i = 0; i < cues.size(); ++i) {
      if (cues[i].ms <= now && drains(cues[i].code)) consumed[i] = true;
    }
    // A code the part does not drain ends it even when it came earlier.
    size_t end = 0;
    while (end < cues.size() && (consumed[end] || cues[end].code != part.end_code)) ++end;
    if (end == cues.size()) return starts;
    consumed[end] = true;
    now = std::max(now, double(cues[end].ms));
  }
  starts.push_back(now);
  return starts;
}

TEST(Song, EveryPartLastsFifteenToFortyFiveSecondsAndTheEndRingsOut) {
  const std::vector<Cue> cues = CueSheet(Song());
  const std::vector<double> starts = PartStarts(cues);
  ASSERT_EQ(starts.size(), 7u) << "a part never reaches its end code";
  for (size_t i = 0; i + 1 < starts.size(); ++i) {
    const double seconds = (starts[i + 1] - starts[i]) / 1000;
    EXPECT_GE(seconds, 15) << "part " << i;
    EXPECT_LE(seconds, 45) << "part " << i;
  }
  const XmSongTiming t = FollowXm(Song());
  ASSERT_TRUE(t.ok);
  EXPECT_GE(t.length_ms / 1000, 150);
  EXPECT_LE(t.length_ms / 1000, 240);
  ASSERT_EQ(cues.back().code, 255);
  EXPECT_GE(t.length_ms - cues.back().ms, 7000) << "the end picture needs music after 255";
  EXPECT_GT(cues.back().ms, starts.back()) << "255 comes after the end picture shows";
}

TEST(Song, ViewsAlternateAndAccentsFallInsideTheirParts) {
  const std::vector<Cue> cues = CueSheet(Song());
  const std::vector<double> starts = PartStarts(cues);
  ASSERT_EQ(starts.size(), 7u);
  auto count_in = [&](int code, int part) {
    return std::count_if(cues.begin(), cues.end(), [&](const Cue& c) {
      return c.code == code && c.ms >= starts[size_t(part)] && c.ms < starts[size_t(part) + 1];
    });
  };
  EXPECT_GE(count_in(240, 0), 3) << "the view should switch at least twice";
  EXPECT_GE(count_in(1, 0), 1);
  EXPECT_GE(count_in(224, 2), 2);
  EXPECT_GE(count_in(208, 4), 2);
  // The start picture fades before the first view switch.
  const auto first_240 = std::find_if(cues.begin(), cues.end(), [](const Cue& c) { return c.code == 240; });
  EXPECT_EQ(cues.front().code, 2);
  EXPECT_LE(cues.front().ms, first_240->ms);
}

}  // namespace
}  // namespace datagen
