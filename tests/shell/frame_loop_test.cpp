#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "display/frame_loop.h"
#include "music/sync.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "shell/event_log.h"
#include "shell/timeline.h"
#include "tests/support/headless_part.h"

namespace {

using ScriptedSync = test_support::TimedSync;

// A part's frames on the headless clock, with the run log open.
class FrameLoopTest : public test_support::HeadlessPart {
 protected:
  void SetUp() override {
    HeadlessPart::SetUp();
    base_ = start_ms_;
    log_path_ = ::testing::TempDir() + "frame_loop_log_" + std::to_string(getpid()) + ".jsonl";
    ASSERT_TRUE(shell::OpenEventLog(log_path_));
  }
  void TearDown() override {
    shell::CloseEventLog();
    HeadlessPart::TearDown();
  }
  std::string Log() {
    shell::CloseEventLog();
    std::ifstream file(log_path_);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }
  // A log line at base + ms.
  std::string Line(uint32_t ms, const std::string& rest) {
    return "{\"ms\":" + std::to_string(base_ + ms) + ",\"event\":" + rest + "}\n";
  }
  std::string log_path_;
  uint32_t base_ = 0;
};

TEST(DemoTime, SeventyUnitsASecondThroughAClockWrap) {
  EXPECT_EQ(display::DemoTime(1000, 1000), 0.0f);
  EXPECT_EQ(display::DemoTime(1000, 2000), 1000 * 0.07f);
  EXPECT_EQ(display::DemoTime(0xFFFFFF00u, 0x00000100u), 512 * 0.07f);
  EXPECT_LT(display::DemoTime(2000, 1000), 0.0f);
}

TEST(FlashLevel, TruncatesThenClamps) {
  struct Case {
    float t;
    int32_t flash_time;
    float rate;
    int32_t level;
  } cases[] = {
      {10.0f, 10, 8.0f, 255},    // the flash begins at full
      {10.9f, 10, 8.0f, 247},    // 255 - 7.2 = 247.8, truncated
      {41.0f, 10, 8.0f, 7},      // 255 - 248
      {41.9f, 10, 8.0f, 0},      // 255 - 255.2 is below 0
      {500.0f, 10, 8.0f, 0},
      {5.0f, 10, 8.0f, 255},     // before the flash time: above 255
      {0.0f, -100, 8.0f, 0},     // "no flash yet"
      {1e30f, 0, 8.0f, 0},       // far beyond int range
  };
  for (const Case& c : cases) {
    EXPECT_EQ(display::FlashLevel(c.t, c.flash_time, c.rate), c.level) << c.t;
  }
  EXPECT_EQ(display::ClampLevel(-0.9f), 0);
  EXPECT_EQ(display::ClampLevel(254.99f), 254);
  EXPECT_EQ(display::ClampLevel(std::nanf("")), 0);
}

int32_t LoopUntilEscape() {
  return display::RunFrameLoop([](float) { return false; });
}
int32_t LoopUntilCode7() {
  music::DrainSync(7);
  return display::RunFrameLoop([](float) { return music::SyncReached(7); });
}
int g_third_part_runs = 0;
int32_t ThirdPart() {
  ++g_third_part_runs;
  return 0;
}

// Escape pressed and released between the two queries at the end of a part
// lets the timeline go on; held through both ends it.
TEST_F(FrameLoopTest, SecondEscapeQueryDecidesWhetherTheTimelineGoesOn) {
  // Part one: frame 1 not held, frame 2 held, then released for the second
  // query. Part two: held at frame 1 and still held at the second query.
  platform::headless::ScriptEscape({false, true, false, true, true});
  const shell::TimelineEntry timeline[] = {
      {"FirstPart", LoopUntilEscape}, {"SecondPart", LoopUntilEscape}, {"ThirdPart", ThirdPart}};
  g_third_part_runs = 0;
  EXPECT_NE(shell::RunTimeline(timeline), 0);
  EXPECT_EQ(g_third_part_runs, 0);
  EXPECT_EQ(Log(), Line(0, "\"part_begin\",\"part\":\"FirstPart\"") +
                       Line(33, "\"part_end\",\"part\":\"FirstPart\",\"frames\":2") +
                       Line(33, "\"part_begin\",\"part\":\"SecondPart\"") +
                       Line(50, "\"part_end\",\"part\":\"SecondPart\",\"frames\":1"));
}

// A code that arrived twice before the part is drained; the part then ends on
// the next occurrence, which is still presented. Every true answer is logged.
TEST_F(FrameLoopTest, DrainedCodesCannotEndAPartAtOnce) {
  ScriptedSync sync;
  // Two occurrences of 7 already heard, one more a quarter second into the
  // part; one 5 that the part never asks for.
  sync.heard_at = {{7, base_}, {7, base_}, {7, base_ + 250}, {5, base_}};
  music::SetSyncSource(&sync);
  const shell::TimelineEntry timeline[] = {{"BlobPart", LoopUntilCode7}};
  EXPECT_EQ(shell::RunTimeline(timeline), 0);
  EXPECT_EQ(sync.heard_at.count(5), 1u) << "codes the part does not drain stay counted";
  // Frame 16 is the first to start at or after 250 ms (frame 15 ends there);
  // it is still presented.
  EXPECT_EQ(Log(), Line(0, "\"part_begin\",\"part\":\"BlobPart\"") +
                       Line(0, "\"sync\",\"code\":7") + Line(0, "\"sync\",\"code\":7") +
                       Line(250, "\"sync\",\"code\":7") +
                       Line(266, "\"part_end\",\"part\":\"BlobPart\",\"frames\":16"));
}

// The timedemo's frame budget taps Escape: the part ends after its frames and
// the timeline goes on. With frame timing on, each part keeps one drawing
// time per presented frame.
TEST_F(FrameLoopTest, FrameBudgetEndsEachPartAndTheTimelineGoesOn) {
  display::SetPartFrameBudget(3);
  display::SetFrameTiming(true);
  const shell::TimelineEntry timeline[] = {
      {"FirstPart", LoopUntilEscape}, {"SecondPart", LoopUntilEscape}, {"ThirdPart", ThirdPart}};
  g_third_part_runs = 0;
  std::vector<shell::PartCost> costs;
  EXPECT_EQ(shell::RunTimeline(timeline, &costs), 0);
  display::SetFrameTiming(false);
  EXPECT_EQ(g_third_part_runs, 1);
  ASSERT_EQ(costs.size(), 3u);
  EXPECT_EQ(costs[0].frames, 3u);
  EXPECT_EQ(costs[1].frames, 3u);
  EXPECT_EQ(costs[2].frames, 0u);
  EXPECT_STREQ(costs[1].name, "SecondPart");
  EXPECT_EQ(costs[0].frame_us.size(), 3u);
  EXPECT_EQ(costs[1].frame_us.size(), 3u);
  EXPECT_TRUE(costs[2].frame_us.empty());
  // Off, nothing is kept.
  costs.clear();
  EXPECT_EQ(shell::RunTimeline({timeline, 1}, &costs), 0);
  display::SetPartFrameBudget(0);
  ASSERT_EQ(costs.size(), 1u);
  EXPECT_EQ(costs[0].frames, 3u);
  EXPECT_TRUE(costs[0].frame_us.empty());
}

// With no parts, the run goes straight from the set-ups to the shutdown.
TEST_F(FrameLoopTest, AnEmptyTimelineRunsNoPartAndTakesNoTime) {
  const uint32_t before = platform::TimeMs();
  EXPECT_EQ(shell::RunTimeline({}), 0);
  EXPECT_EQ(platform::TimeMs(), before);
  EXPECT_EQ(Log(), "");
}

TEST_F(FrameLoopTest, WithoutASourceEveryCodeIsUnreached) {
  music::SetSyncSource(nullptr);
  EXPECT_FALSE(music::SyncReached(255));
  music::DrainSync(6);
  EXPECT_EQ(Log(), "");
}

TEST_F(FrameLoopTest, PartClockStartsAtZeroAndFollowsThePresents) {
  display::PartClock clock;
  EXPECT_EQ(clock.T(), 0.0f);
  // At 60 frames a second from a whole second, the first frame ends 16 ms
  // later: 70 units a second.
  display::PresentFrame();
  EXPECT_EQ(clock.T(), 16 * 0.07f);
  display::PresentFrame();
  EXPECT_EQ(clock.T(), 33 * 0.07f);
}

}  // namespace
