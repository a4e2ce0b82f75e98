// Damaged modules: bytes changed at random are either refused by the loader
// or load into a song that plays without reading out of bounds (this test is
// most telling in a sanitizer build).
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>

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
      std::vector<audio::Voice> voices(32);
      for (int i = 0; i < 32; ++i) player.channel_voices[i] = &voices[i];
      if (!player.Load(bytes.data(), int32_t(bytes.size()))) {
        EXPECT_FALSE(player.LoadError().empty());
        ++refused;
        continue;
      }
      ++loaded;
      player.Restart();
      for (int tick = 0; tick < 400; ++tick) player.Tick();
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

}  // namespace
}  // namespace music
