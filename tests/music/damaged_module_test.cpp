// Damaged modules: bytes changed at random are either refused by the loader
// or load into a song that plays, ticked and mixed by the device, without
// reading out of bounds or overflowing (this test is most telling in a
// sanitizer build), with every voice inside its volume and panning range.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>

#include "audio/mixer.h"
#include "audio/sound_device.h"
#include "music/xm_player.h"
#include "tests/music/xm_builder.h"
#include "tests/support/test_data.h"

namespace music {
namespace {

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Changes `count` bytes within the first `span` bytes (the headers and
// patterns, where damage matters most).
std::vector<uint8_t> Damage(std::vector<uint8_t> bytes, std::mt19937& random, int count, size_t span) {
  span = std::min(span, bytes.size());
  for (int i = 0; i < count; ++i) bytes[random() % span] = uint8_t(random());
  return bytes;
}

// Mixes `refills` buffers of 5500 samples from the device, checking after
// each that every voice of the player is inside its volume and panning range.
void RefillKeepingVoicesInRange(audio::WaveOutDevice& device, const XmPlayer& player,
                                int refills) {
  audio::PcmBuffer buffer(44100, 5500, 16, 1, 0);
  for (int refill = 0; refill < refills; ++refill) {
    device.Refill(&buffer, 5500);
    for (int i = 0; i < player.channel_count; ++i) {
      const audio::Voice& voice = *player.channel_voices[i];
      ASSERT_GE(voice.volume, 0);
      ASSERT_LE(voice.volume, 256);
      ASSERT_GE(voice.panning, 0);
      ASSERT_LE(voice.panning, 256);
    }
  }
}

TEST(DamagedModules, AreRefusedOrPlaySafely) {
  KAVLAN_REQUIRE_TEST_DATA("xm");
  const char* files[] = {"key_off.xm", "SetEnvPos.xm", "pattern_jump_ft2_break.xm", "zb-tnt.xm"};
  std::mt19937 random(1234);
  int loaded = 0, refused = 0;
  for (const char* file : files) {
    SCOPED_TRACE(file);
    const auto original = ReadFile(test::TestDataPath(file));
    ASSERT_FALSE(original.empty());
    for (int round = 0; round < 60; ++round) {
      const auto bytes = Damage(original, random, 1 + round % 8, 4096);
      XmPlayer player;
      if (!player.Load(bytes.data(), int32_t(bytes.size()))) {
        EXPECT_FALSE(player.LoadError().empty());
        ++refused;
        continue;
      }
      ++loaded;
      audio::MmxMixer mixer;
      audio::WaveOutDevice device(60, 33000, 6, &mixer);
      player.SetMasterVolume(32);  // the widest volume range
      ASSERT_EQ(device.Attach(&player), 1);
      ASSERT_NO_FATAL_FAILURE(RefillKeepingVoicesInRange(device, player, 30));
      for (int i = 0; i < player.channel_count; ++i) {
        EXPECT_GE(player.channel(i).volume, 0);
        EXPECT_LE(player.channel(i).volume, 64);
        EXPECT_GE(player.channel(i).period, 10);
        EXPECT_LE(player.channel(i).period, 10000);
      }
    }
  }
  // Both outcomes occur, so the test exercises the loader and the engine.
  EXPECT_GT(loaded, 0);
  EXPECT_GT(refused, 0);
}

// What the XM fuzzer found: envelope values far above 64 (here the largest a
// file holds) made the mixer's panning gain and target products overflow. The
// song plays, and every voice stays inside its ranges.
TEST(DamagedModules, EnvelopeValuesFarAbove64MixWithinRange) {
  test::XmBuilder b;
  b.instruments.push_back(test::SimpleInstrument());
  b.instruments[0].map_all = 0;
  b.instruments[0].volume_envelope = {{{0, 0xFFFF}, {50, 0x8000}}, 1};
  b.instruments[0].panning_envelope = {{{0, 0xFFFF}, {20, 0}, {40, 0xFFFF}}, 1};
  // Two notes: one panned hard left by the volume column, one at full volume.
  b.patterns = {{test::Row{test::Cell{49, 1, 0xC0, 0, 0}, test::Cell{49, 1, 0x50, 0, 0}}}};
  const std::vector<uint8_t> bytes = b.Build();
  XmPlayer player;
  ASSERT_TRUE(player.Load(bytes.data(), int32_t(bytes.size()))) << player.LoadError();
  audio::MmxMixer mixer;
  audio::WaveOutDevice device(60, 33000, 6, &mixer);
  player.SetMasterVolume(32);
  ASSERT_EQ(device.Attach(&player), 1);
  ASSERT_NO_FATAL_FAILURE(RefillKeepingVoicesInRange(device, player, 16));
}

}  // namespace
}  // namespace music
