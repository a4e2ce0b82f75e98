// The fixture for running a part as the timeline runs it, without a window:
// the headless backend and its virtual clock (started on a whole second, so
// frame times fall as in a fresh run), Escape released, the frame buffer
// allocated and a 400 x 300 window-mode display open, and a scripted sync
// source plugged in: put (code, time) pairs into sync_.heard_at, with times
// counted from start_ms_.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "display/display.h"
#include "display/frame_buffer.h"
#include "display/frame_loop.h"
#include "display/mode_search.h"
#include "music/sync.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "tests/support/timed_sync.h"

namespace test_support {

class HeadlessPart : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SelectBackend(platform::Backend::Headless);
    platform::headless::SetEscapeHeld(false);
    display::AllocateFrameBuffer();
    ASSERT_EQ(display::DisplayOpen(display::kFrameWidth, display::kFrameHeight, 32,
                                   display::kWindowed),
              0);
    platform::AdvanceVirtualClock(1000 - platform::TimeMs() % 1000);
    start_ms_ = platform::TimeMs();
    music::SetSyncSource(&sync_);
  }
  void TearDown() override {
    music::SetSyncSource(nullptr);
    platform::headless::ScriptEscape({});
    platform::headless::SetEscapeHeld(false);
    display::DisplayClose();
  }

  // Frames presented while `run` ran.
  template <typename Run>
  uint32_t FramesOf(Run&& run) {
    const uint32_t before = display::FramesPresented();
    run();
    return display::FramesPresented() - before;
  }

  uint32_t start_ms_ = 0;
  TimedSync sync_;
};

}  // namespace test_support
