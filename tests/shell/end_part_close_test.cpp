// The end part in a real (invisible) window: closing the window ends its wait
// for the music and its hold at once, although Escape is not looked at there.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "display/display.h"
#include "display/frame_buffer.h"
#include "music/sync.h"
#include "platform/platform.h"
#include "shell/end_part.h"

namespace shell {
namespace {

// Answers every code as reached, or none.
struct FixedSync : music::SyncSource {
  bool answer = false;
  bool SyncReached(int) override { return answer; }
};

class EndPartWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    platform::SelectBackend(platform::Backend::Sdl);
    display::AllocateFrameBuffer();
    ASSERT_EQ(display::DisplayOpen(400, 300, 32, 32), 0);
    music::SetSyncSource(&sync_);
  }
  void TearDown() override {
    music::SetSyncSource(nullptr);
    display::DisplayClose();
  }
  static void CloseTheWindow() {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = SDL_WINDOWEVENT_CLOSE;
    SDL_PushEvent(&event);
  }
  FixedSync sync_;
};

TEST_F(EndPartWindow, ClosingTheWindowEndsTheWaitForTheEndCode) {
  CloseTheWindow();
  // Code 255 never comes: without the close this would wait for ever.
  EXPECT_NE(EndPart(), 0);
}

TEST_F(EndPartWindow, ClosingTheWindowCutsTheHoldShort) {
  sync_.answer = true;
  CloseTheWindow();
  const uint32_t start = platform::TimeMs();
  EXPECT_NE(EndPart(), 0);
  EXPECT_LT(platform::TimeMs() - start, kEndHoldMs);
}

}  // namespace
}  // namespace shell
