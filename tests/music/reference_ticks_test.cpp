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
#include <cstdlib>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "audio/mixer.h"
#include "music/xm_player.h"
#include "tests/music/xm_builder.h"
#include "tests/support/test_data.h"

namespace music {
namespace {

struct ChannelState {
  int volume = 0;        // 0..64
  int panning = 0;       // 0..255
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
    int period, note, instrument;
    ChannelState ch;
    while (in >> period >> note >> instrument >> ch.volume >> ch.panning >> ch.frequency)
      line.channels.push_back(ch);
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

// Each channel's final volume and panning on every tick, mixed as the
// device mixes (so that one-shot samples end), against the peer's columns:
// our volume at master volume 32 (0..256) within 7 of four times the peer's
// (0..64), our panning (0..256) within 1 of the peer's (0..255). Where our
// engine's documented behaviour differs from the peer, ours holds; each
// such difference is listed with the cells that show it, and must show.
TEST(ReferenceTicks, VolumeAndPanningMatchThePeerPlayer) {
  struct Difference {
    const char* module;
    const char* what;
    bool panning;  // else volume
    int first_order, last_order, first_row, last_row, channel;  // order -1: any
    int cells;     // how many cells show it
  };
  const Difference differences[] = {
      {"SetEnvPos",
       "Lxx moves the panning envelope too; the peer only when the volume envelope has its sustain "
       "flag",
       true, 0, 0, 0, 7, 0, 48},
      {"envretrig",
       "a note without an instrument number (here note-delayed by ED2) keeps the envelope where it "
       "was; the peer starts the volume envelope again",
       false, 0, 0, 4, 5, 0, 8},
      {"zb-tnt",
       "A0F on the notes of orders 7 and 8 (channels 6 and 7): the peer's volume is one slide step "
       "(15) lower from the row's first tick on; ours slides only on the ticks after it, as Axy is "
       "defined",
       false, 7, 8, 0, 63, -1, 205},
      {"powermanga_music_menu",
       "one-shot samples end a tick earlier: Amiga frequencies come from the period table, the "
       "peer's are equal-tempered (up to 0.25 % apart)",
       false, -1, -1, 0, 63, -1, 4},
  };
  const char* modules[] = {"ArpSlide_old", "OffsetRange", "PanSlideMem", "PatLoop-Break",
                           "PatternDelaysRetrig", "Porta-LinkMem_old", "SetEnvPos",
                           "TonePortamentoMemory", "VibratoWaveforms", "delay2", "envretrig",
                           "key_off", "pattern_jump_ft2_break", "powermanga_music_menu", "zb-tnt"};
  for (const char* name : modules) {
    SCOPED_TRACE(name);
    const std::vector<TickLine> reference = ReadReference(name);
    ASSERT_FALSE(reference.empty());
    XmPlayer player;
    std::vector<audio::Voice> voices(32);
    for (int i = 0; i < 32; ++i) player.channel_voices[i] = &voices[i];
    ASSERT_NE(player.LoadFile(test::TestDataPath(std::string(name) + ".xm").c_str()), 0);
    player.SetMasterVolume(32);
    player.Restart();
    audio::MmxMixer mixer(0);
    audio::PcmBuffer ring(44100, 44100, 16, 1, 1);
    std::vector<int> shown(std::size(differences), 0);
    size_t compared = 0;
    while (compared < reference.size()) {
      player.Tick();
      const int frames = int(44100.0f / player.GetTickRate());
      if (player.played_row() >= 0) {
        const TickLine& ref = reference[compared];
        for (int c = 0; c < player.channel_count && c < int(ref.channels.size()); ++c) {
          const int volume = voices[c].sample != nullptr ? voices[c].volume : 0;
          const bool volume_differs = std::abs(volume - 4 * ref.channels[c].volume) > 7;
          const bool panning_differs =
              ref.channels[c].volume > 0 && std::abs(voices[c].panning - ref.channels[c].panning) > 1;
          if (!volume_differs && !panning_differs) continue;
          bool listed = false;
          for (size_t d = 0; d < std::size(differences); ++d) {
            const Difference& k = differences[d];
            if (std::string(k.module) != name || (k.panning ? !panning_differs : !volume_differs)) continue;
            if ((k.first_order >= 0 && (player.played_order() < k.first_order ||
                                        player.played_order() > k.last_order)) ||
                player.played_row() < k.first_row ||
                player.played_row() > k.last_row || (k.channel >= 0 && k.channel != c))
              continue;
            ++shown[d];
            listed = true;
          }
          EXPECT_TRUE(listed) << "tick " << compared << ", order " << player.played_order() << " row "
                              << player.played_row() << ", channel " << c << ": volume " << volume
                              << " (peer " << ref.channels[c].volume << "), panning "
                              << voices[c].panning << " (peer " << ref.channels[c].panning << ")";
        }
        ++compared;
      }
      for (int c = 0; c < player.channel_count; ++c) mixer.MixVoice(&voices[c], &ring, frames);
    }
    for (size_t d = 0; d < std::size(differences); ++d) {
      if (std::string(differences[d].module) == name) {
        EXPECT_EQ(shown[d], differences[d].cells) << differences[d].what;
      }
    }
  }
}

}  // namespace
}  // namespace music
