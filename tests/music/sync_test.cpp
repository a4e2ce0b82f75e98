// Sync codes: Wxx events stamped by the device's refill, becoming visible
// when their time has passed, each occurrence answering one query.
#include <gtest/gtest.h>

#include "audio/mixer.h"
#include "audio/sound_device.h"
#include "music/xm_player.h"
#include "platform/platform.h"
#include "tests/music/xm_builder.h"

namespace music {
namespace {

using test::Cell;
using test::Row;

Row Sync(int code) { return Row{Cell{0, 0, 0, 0x20, uint8_t(code)}}; }

// A player attached to a device that is refilled by hand on the headless
// clock (the device is never opened, so no thread runs).
class SyncTest : public testing::Test {
 protected:
  SyncTest() : device_(60, 33000, 6, &mixer_), buffer_(44100, 5500, 16, 1, 0) {
    platform::SelectBackend(platform::Backend::Headless);
  }

  void Start(std::vector<Row> rows) {
    test::XmBuilder b;
    b.speed = 1;
    rows.resize(16);
    b.patterns = {rows};
    b.instruments = {test::SimpleInstrument()};
    const auto bytes = b.Build();
    ASSERT_NE(player_.Load(bytes.data(), int32_t(bytes.size())), 0);
    ASSERT_EQ(device_.Attach(&player_), 1);
    start_ = platform::TimeMs();
    device_.Refill(&buffer_, 5500);  // ticks the first 5500 frames: 0.11 s at 50 ticks/s
  }
  // Milliseconds since Start on the headless clock.
  void AdvanceTo(uint32_t ms) { platform::AdvanceVirtualClock(start_ + ms - platform::TimeMs()); }

  audio::MmxMixer mixer_;
  audio::WaveOutDevice device_;
  audio::PcmBuffer buffer_;
  XmPlayer player_;
  uint32_t start_ = 0;
};

// The first tick of a refill is stamped 748 ms of buffering less 200 ms
// ahead; each further tick adds 20 ms at 125 BPM.
TEST_F(SyncTest, DueTimeOfTheFirstTick) {
  Start({Sync(5)});
  AdvanceTo(547);
  EXPECT_EQ(player_.SyncReached(5), 0u);
  AdvanceTo(548);
  EXPECT_EQ(player_.SyncReached(5), 1u);
  EXPECT_EQ(player_.SyncReached(5), 0u);
}

TEST_F(SyncTest, LaterRowsCarryLaterStamps) {
  Start({Row{}, Row{}, Sync(5)});
  AdvanceTo(548 + 39);
  EXPECT_EQ(player_.SyncReached(5), 0u);
  AdvanceTo(548 + 40);
  EXPECT_EQ(player_.SyncReached(5), 1u);
}

TEST_F(SyncTest, TwoOccurrencesAnswerTwoQueries) {
  Start({Sync(5), Sync(5)});
  AdvanceTo(1000);
  EXPECT_EQ(player_.SyncReached(5), 2u);
  EXPECT_EQ(player_.SyncReached(5), 1u);
  EXPECT_EQ(player_.SyncReached(5), 0u);
}

TEST_F(SyncTest, OtherCodesStayCounted) {
  Start({Sync(5), Sync(255)});
  AdvanceTo(1000);
  EXPECT_EQ(player_.SyncReached(10), 0u);
  EXPECT_EQ(player_.SyncReached(255), 1u);
  EXPECT_EQ(player_.SyncReached(5), 1u);
}

TEST_F(SyncTest, TheQueueHoldsTwoHundredFiftySixEvents) {
  Start({});
  player_.sync_clock = int32_t(start_);
  for (int i = 0; i < 257; ++i) player_.PostSyncEvent(0, 7);
  AdvanceTo(1);
  EXPECT_EQ(player_.SyncReached(7), 256u);
}

TEST_F(SyncTest, CountersSurviveRestart) {
  Start({Sync(5)});
  AdvanceTo(1000);
  EXPECT_EQ(player_.SyncReached(1), 0u);  // drains the W05 into its counter
  player_.Restart();
  EXPECT_EQ(player_.SyncReached(5), 1u);
}

TEST(Sync, UnattachedPlayerAnswersFromItsCountersAlone) {
  XmPlayer player;
  player.sync_clock = -100000;
  player.PostSyncEvent(0, 5);
  EXPECT_EQ(player.SyncReached(5), 0u);
}

TEST(Sync, MasterVolumeLimits) {
  struct Case {
    int given, stored;
  } cases[] = {{40, 32}, {-3, 0}, {10, 10}, {32, 32}, {0, 0}};
  XmPlayer player;
  EXPECT_EQ(player.master_volume, 9);
  for (const Case& c : cases) {
    EXPECT_EQ(player.SetMasterVolume(c.given), 1);
    EXPECT_EQ(player.master_volume, c.stored) << c.given;
  }
}

}  // namespace
}  // namespace music
