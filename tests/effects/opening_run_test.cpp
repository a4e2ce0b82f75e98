// The opening part run as the timeline runs it: headless, on the virtual
// clock, with the music's sync codes scripted.
#include <gtest/gtest.h>

#include "display/frame_loop.h"
#include "effects/opening_part.h"
#include "platform/headless/headless.h"
#include "tests/support/headless_part.h"

namespace effects {
namespace {

using OpeningRun = test_support::HeadlessPart;

TEST_F(OpeningRun, EndsOnCode5AfterPresentingThatFrame) {
  // A switch arms, one switches to the tube, a flash, then the end; codes
  // the part does not ask for change nothing.
  sync_.heard_at = {{240, start_ms_ + 100}, {240, start_ms_ + 200}, {1, start_ms_ + 300},
                    {7, start_ms_ + 300},   {5, start_ms_ + 500}};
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
  sync_.heard_at = {{5, start_ms_}};
  const uint32_t frames_before = display::FramesPresented();
  EXPECT_EQ(OpeningPart(), 0);
  EXPECT_EQ(display::FramesPresented() - frames_before, 1u);
}

}  // namespace
}  // namespace effects
