// The music's start-up, the end part's wait for code 255, and the shutdown,
// on the headless backend with the song read from disk.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "audio/mixer.h"
#include "audio/sound_device.h"
#include "display/frame_buffer.h"
#include "music/sync.h"
#include "music/xm_player.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "shell/end_part.h"
#include "shell/music_startup.h"
#include "tests/music/xm_builder.h"

namespace shell {
namespace {

namespace fs = std::filesystem;

// Runs each test in a fresh folder of its own with a data/ folder in it.
class MusicStartupTest : public testing::Test {
 protected:
  void SetUp() override {
    platform::SelectBackend(platform::Backend::Headless);
    old_dir_ = fs::current_path();
    dir_ = fs::temp_directory_path() /
           ("kavlan_music_" + std::to_string(getpid()) + "_" +
            testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "data");
    fs::current_path(dir_);
  }
  void TearDown() override {
    StopMusicPlayback();
    fs::current_path(old_dir_);
    fs::remove_all(dir_);
  }
  void WriteSong(const std::vector<uint8_t>& bytes) {
    std::ofstream out(dir_ / "data" / "tonvek.xm", std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }

  fs::path old_dir_, dir_;
};

std::vector<uint8_t> SongEndingWith255() {
  music::test::XmBuilder b;
  b.speed = 6;
  std::vector<music::test::Row> rows(8);
  rows[0] = music::test::Row{music::test::Cell{49, 1}};
  rows[4] = music::test::Row{music::test::Cell{0, 0, 0, 0x20, 255}};
  b.patterns = {rows};
  b.instruments = {music::test::SimpleInstrument()};
  return b.Build();
}

// The start-up's messages (shown headless on stderr as "caption: text"):
// a missing song, a refused one with the "bytes read N" caption, and a sound
// output that cannot be opened.
TEST_F(MusicStartupTest, RefusesAMissingOrBrokenSong) {
  testing::internal::CaptureStderr();
  EXPECT_FALSE(CreateMusicAudio());
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "kavlan: data\\tonvek.xm: no file data/tonvek.xm\nBad You!: Song load error! (1)\n");

  WriteSong({'n', 'o', 't', ' ', 'x', 'm'});
  testing::internal::CaptureStderr();
  EXPECT_FALSE(CreateMusicAudio());
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("bytes read 6: Song load error! (2)\n"), std::string::npos) << said;
  EXPECT_NE(said.find("tonvek.xm: module header at offset 0"), std::string::npos)
      << said;  // the loader's reason
}

TEST_F(MusicStartupTest, SoundOutputThatCannotBeOpened) {
  WriteSong(SongEndingWith255());
  ASSERT_TRUE(CreateMusicAudio());
  display::AllocateFrameBuffer();
  // The simulated output, like the real one, serves one device at a time.
  audio::MmxMixer mixer;
  audio::WaveOutDevice other(8, 33000, 6, &mixer);
  ASSERT_EQ(other.Open(), 4);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(StartMusicPlayback());
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Error!: Please close any other audio program and try again\n");
  EXPECT_EQ(g_music_player->device.load(), nullptr);  // never attached
  EXPECT_EQ(music::CurrentSyncSource(), nullptr);
  other.Close();
}

TEST_F(MusicStartupTest, PlaysUntilTheEndCodeThenHolds) {
  WriteSong(SongEndingWith255());
  ASSERT_TRUE(CreateMusicAudio());
  EXPECT_EQ(g_music_player->master_volume, 9);
  display::AllocateFrameBuffer();
  ASSERT_TRUE(StartMusicPlayback());
  EXPECT_EQ(g_music_player->master_volume, 10);
  EXPECT_NE(g_music_player->device.load(), nullptr);

  const uint32_t start = platform::TimeMs();
  EXPECT_EQ(EndPart(), 0);
  // Row 4 is read on tick 5 + 4 x 6 = 29 (20 ms each) of the first refill,
  // stamped 548 ms ahead; then the 6000 ms hold.
  const uint32_t waited = platform::TimeMs() - start;
  EXPECT_GE(waited, 548u + 28 * 20 + 6000);
  EXPECT_LE(waited, 548u + 28 * 20 + 6000 + 200);

  StopMusicPlayback();
  EXPECT_EQ(g_sound_device, nullptr);
  EXPECT_EQ(music::CurrentSyncSource(), nullptr);
}

// Escape held during the wait changes nothing until the wait and the hold are
// over; the part then reports it.
TEST_F(MusicStartupTest, EscapeIsLookedAtOnlyAfterTheHold) {
  WriteSong(SongEndingWith255());
  ASSERT_TRUE(CreateMusicAudio());
  display::AllocateFrameBuffer();
  ASSERT_TRUE(StartMusicPlayback());
  platform::headless::SetEscapeHeld(true);
  const uint32_t start = platform::TimeMs();
  const int32_t result = EndPart();
  const uint32_t waited = platform::TimeMs() - start;
  platform::headless::SetEscapeHeld(false);
  EXPECT_NE(result, 0);
  EXPECT_GE(waited, 548u + 28 * 20 + 6000);
}

// A run limit (--until) ends the wait for code 255, which this song never
// plays, and cuts the hold short, as a closed window does.
TEST_F(MusicStartupTest, RunLimitEndsTheWaitAndTheHold) {
  for (bool with_end_code : {false, true}) {
    SCOPED_TRACE(with_end_code ? "the hold is cut" : "the wait ends");
    std::vector<uint8_t> song = SongEndingWith255();
    if (!with_end_code) {
      music::test::XmBuilder b;
      b.patterns = {std::vector<music::test::Row>(8)};
      b.patterns[0][0] = music::test::Row{music::test::Cell{49, 1}};
      b.instruments = {music::test::SimpleInstrument()};
      song = b.Build();
    }
    WriteSong(song);
    ASSERT_TRUE(CreateMusicAudio());
    display::AllocateFrameBuffer();
    ASSERT_TRUE(StartMusicPlayback());
    const uint32_t limit = platform::TimeMs() + 3000;
    platform::SetRunLimit(limit);
    const int32_t result = EndPart();
    const uint32_t ended = platform::TimeMs();
    platform::SetRunLimit(0);
    EXPECT_NE(result, 0);  // the limit counts as Escape held
    EXPECT_GE(ended, limit);
    EXPECT_LE(ended, limit + 20);
    StopMusicPlayback();
  }
}

}  // namespace
}  // namespace shell
