#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/platform.h"
#include "platform/video.h"

namespace {

void Push(Uint32 type, Uint8 window_event = 0, SDL_Keycode key = 0) {
  SDL_Event event{};
  event.type = type;
  if (type == SDL_WINDOWEVENT) event.window.event = window_event;
  if (type == SDL_KEYDOWN || type == SDL_KEYUP) event.key.keysym.sym = key;
  SDL_PushEvent(&event);
}

// On SDL's invisible video driver: Escape follows the key, and closing the
// window counts as Escape held for good, so every part ends and the run shuts
// down instead of playing on without a window.
TEST(SdlWindow, EscapeFollowsTheKeyAndTheCloseBoxHoldsItForGood) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  platform::SelectBackend(platform::Backend::Sdl);
  ASSERT_TRUE(platform::DisplayReachable(nullptr));
  ASSERT_TRUE(platform::OpenWindow(400, 300));
  EXPECT_EQ(platform::EscapeState(), 0);

  Push(SDL_KEYDOWN, 0, SDLK_ESCAPE);
  EXPECT_NE(platform::EscapeState(), 0);
  Push(SDL_KEYUP, 0, SDLK_ESCAPE);
  EXPECT_EQ(platform::EscapeState(), 0) << "a released Escape lets the timeline go on";

  Push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_CLOSE);
  EXPECT_NE(platform::EscapeState(), 0);
  Push(SDL_KEYDOWN, 0, SDLK_ESCAPE);
  Push(SDL_KEYUP, 0, SDLK_ESCAPE);
  EXPECT_NE(platform::EscapeState(), 0) << "still held after the window was closed";

  // Presenting into the closed window is harmless.
  std::vector<uint32_t> frame(400 * 300, 0x00336699);
  platform::PresentWindowed(reinterpret_cast<const uint8_t*>(frame.data()), 400, 300);
  platform::CloseWindow();
}

// Another thread (as a window manager's would be) sends key presses and then
// the close while the main thread presents frames and asks for Escape: the
// events reach the main thread's flags, and the close is seen for good. Under
// the thread sanitizer this is the check that the hand-over is clean.
TEST(SdlWindow, EventsFromAnotherThreadReachThePresentingThread) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  platform::SelectBackend(platform::Backend::Sdl);
  ASSERT_TRUE(platform::DisplayReachable(nullptr));
  ASSERT_TRUE(platform::OpenWindow(400, 300));
  if (platform::WindowClosed()) {
    platform::CloseWindow();
    GTEST_SKIP() << "a window closed earlier in this process stays closed (CTest runs each test alone)";
  }
  std::atomic<bool> pushed{false};
  std::thread sender([&pushed] {
    for (int i = 0; i < 200; ++i) {
      Push(SDL_KEYDOWN, 0, SDLK_ESCAPE);
      Push(SDL_KEYUP, 0, SDLK_ESCAPE);
    }
    Push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_CLOSE);
    pushed.store(true, std::memory_order_release);
  });
  std::vector<uint32_t> frame(400 * 300, 0x00102030);
  int presents = 0;
  while (!platform::WindowClosed()) {
    platform::PresentWindowed(reinterpret_cast<const uint8_t*>(frame.data()), 400, 300);
    platform::EscapeState();
    ++presents;
    ASSERT_LT(presents, 100000) << "the close never arrived";
  }
  sender.join();
  EXPECT_TRUE(pushed.load(std::memory_order_acquire));
  EXPECT_NE(platform::EscapeState(), 0) << "a closed window holds Escape";
  platform::CloseWindow();
}

}  // namespace
