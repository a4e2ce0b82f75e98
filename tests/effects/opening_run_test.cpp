// The opening part run as the timeline runs it: headless, on the virtual
// clock, with the music's sync codes scripted.
#include <gtest/gtest.h>

#include "display/display.h"
#include "display/frame_buffer.h"
#include "display/frame_loop.h"
#include "effects/opening_part.h"
#include "music/sync.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "tests/support/timed_sync.h"

namespace effects {
namespace {

using test_support::TimedSync;

class OpeningRun : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SelectBackend(platform::Backend::Headless);
    platform::headless::SetEscapeHeld(false);
    display::AllocateFrameBuffer();
    display::DisplayOpen(400, 300, 32, 32);
    start_ = platform::TimeMs();
    music::SetSyncSource(&sync_);
  }
  void TearDown() override {
    music::SetSyncSource(nullptr);
    platform::headless::SetEscapeHeld(false);
    display::DisplayClose();
  }
  uint32_t start_ = 0;
  TimedSync sync_;
};

TEST_F(OpeningRun, EndsOnCode5AfterPresentingThatFrame) {
  // A switch arms, one switches to the tube, a flash, then the end; codes
  // the part does not ask for change nothing.
  sync_.heard_at = {{240, start_ + 100}, {240, start_ + 200}, {1, start_ + 300},
                    {7, start_ + 300},   {5, start_ + 500}};
  const uint32_t frames_before = display::FramesPresented();
  EXPECT_EQ(OpeningPart(), 0);
  // Frames at 60 a second: the one at 500 ms sees the code and is presented.
  EXPECT_EQ(display::FramesPresented() - frames_before, 31u);
  EXPECT_EQ(sync_.heard_at.count(240), 0u);
  EXPECT_EQ(sync_.heard_at.count(7), 1u);
  EXPECT_EQ(sync_.heard_at.count(5), 0u);
}

TEST_F(OpeningRun, EscapeEndsItAndIsReturned) {
  platform::headless::SetEscapeHeld(true);
  const uint32_t frames_before = display::FramesPresented();
  EXPECT_NE(OpeningPart(), 0);
  EXPECT_EQ(display::FramesPresented() - frames_before, 1u);
}

TEST_F(OpeningRun, CodesHeardBeforeThePartStillCount) {
  // The part drains nothing: an end code already waiting ends it at once.
  sync_.heard_at = {{5, start_}};
  const uint32_t frames_before = display::FramesPresented();
  EXPECT_EQ(OpeningPart(), 0);
  EXPECT_EQ(display::FramesPresented() - frames_before, 1u);
}

}  // namespace
}  // namespace effects
