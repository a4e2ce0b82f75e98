// The tick sequence of every test module against the listings of a trusted
// peer player (ref/*.ticks.gz beside the modules): order, pattern, row, tick
// within the row, speed and BPM on every tick, and for the linear-frequency
// modules whose effects both players define alike, each sounding channel's
// playback rate.
//
// Our engine reads the first row on the speed-th tick after a restart, the
// peer on the first, so the lead-in ticks before the first row are skipped.
// The peer ends its listing where it detects the loop; our listing is cut to
// the same length.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "music/xm_player.h"
#include "tests/music/xm_builder.h"
#include "tests/support/test_data.h"

namespace music {
namespace {

struct ChannelState {
  int volume = 0;        // 0..64
  double frequency = 0;  // Hz
};

struct TickLine {
  int order, pattern, row, tick, speed, bpm;
  std::vector<ChannelState> channels;
};

std::vector<TickLine> ReadReference(const std::string& name) {
  std::vector<TickLine> lines;
  gzFile file = gzopen(test_support::TestDataPath("xm/ref/" + std::string(name) + ".ticks.gz").c_str(), "rb");
  if (file == nullptr) return lines;
  char buffer[4096];
  while (gzgets(file, buffer, sizeof buffer) != nullptr) {
    if (buffer[0] == '#') continue;
    std::string text(buffer);
    for (char& c : text)
      if (c == '|') c = ' ';
    std::istringstream in(text);
    TickLine line;
    int index, gvol;
    in >> index >> line.order >> line.pattern >> line.row >> line.tick >> line.speed >> line.bpm >> gvol;
    int period, note, instrument, pan;
    ChannelState ch;
    while (in >> period >> note >> instrument >> ch.volume >> pan >> ch.frequency) line.channels.push_back(ch);
    lines.push_back(line);
  }
  gzclose(file);
  return lines;
}

struct Module {
  const char* name;
  bool compare_frequencies;
};

TEST(ReferenceTicks, SequenceMatchesThePeerPlayer) {
  KAVLAN_REQUIRE_TEST_DATA("xm");
  const Module modules[] = {
      {"ArpSlide_old", true},         {"OffsetRange", true},
      {"PanSlideMem", true},          {"PatLoop-Break", true},
      {"PatternDelaysRetrig", false}, {"Porta-LinkMem_old", true},
      {"SetEnvPos", true},            {"TonePortamentoMemory", false},
      {"VibratoWaveforms", false},    {"delay2", false},
      {"envretrig", true},            {"key_off", true},
      {"pattern_jump_ft2_break", false}, {"powermanga_music_menu", false},
      {"zb-tnt", false},
  };
  for (const Module& m : modules) {
    SCOPED_TRACE(m.name);
    const std::vector<TickLine> reference = ReadReference(m.name);
    ASSERT_FALSE(reference.empty());
    XmPlayer player;
    std::vector<audio::Voice> voices(32);
    for (int i = 0; i < 32; ++i) player.channel_voices[i] = &voices[i];
    ASSERT_NE(player.LoadFile(test::TestDataPath(std::string(m.name) + ".xm").c_str()), 0);
    player.Restart();
    size_t compared = 0, rates = 0;
    int rows_read = 0, ticks_in_row = 0;  // ticks since the row was read, pattern delays included
    while (compared < reference.size()) {
      player.Tick();
      if (player.played_row() < 0) continue;  // lead-in
      ticks_in_row = player.rows_read() != rows_read ? 0 : ticks_in_row + 1;
      rows_read = player.rows_read();
      const TickLine& ref = reference[compared];
      const TickLine ours{player.played_order(), player.played_pattern(), player.played_row(),
                          ticks_in_row, player.speed(), player.bpm(), {}};
      ASSERT_EQ(std::vector<int>({ours.order, ours.pattern, ours.row, ours.tick, ours.speed, ours.bpm}),
                std::vector<int>({ref.order, ref.pattern, ref.row, ref.tick, ref.speed, ref.bpm}))
          << "tick " << compared;
      if (m.compare_frequencies) {
        for (int c = 0; c < player.channel_count && c < int(ref.channels.size()); ++c) {
          if (ref.channels[c].volume == 0 || voices[c].sample == nullptr) continue;
          EXPECT_NEAR(voices[c].frequency / ref.channels[c].frequency, 1.0, 1e-4)
              << "tick " << compared << " channel " << c;
          ++rates;
        }
      }
      ++compared;
    }
    if (m.compare_frequencies) {
      EXPECT_GT(rates, 0u);
    }
  }
}

}  // namespace
}  // namespace music
