/*
 * Tests display::ModeSearch, which calls a set-mode callable with one width, height and depth
 * after another until it returns 0, and DisplayOpen on the headless backend. FakeScreen acts as
 * that callable: it accepts only the modes in its table, returns its refusal code for the rest,
 * and logs each attempt, so the tests can compare the order of attempts as text. The cases show
 * the requested mode tried once on its own and then again at the head of the choice's list.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/display.h"
#include "display/mode_search.h"
#include "platform/platform.h"
#include "platform/video.h"

namespace {

using Mode = platform::VideoMode;

// A fake screen: accepts the modes of its table, records every attempt.
struct FakeScreen {
  std::vector<Mode> available;
  int refusal = 3;
  std::vector<Mode> attempts;
  // Logs the attempt before checking it, so the accepted mode is listed too.
  int operator()(int32_t w, int32_t h, int32_t bpp) {
    attempts.push_back({w, h, bpp});
    for (const Mode& m : available) {
      if (m == Mode{w, h, bpp}) return 0;
    }
    return refusal;
  }
};

std::string Describe(const std::vector<Mode>& modes) {
  // Each mode becomes "WxHxD" followed by a space, trailing space included.
  std::string text;
  for (const Mode& m : modes) {
    text += std::to_string(m.width) + "x" + std::to_string(m.height) + "x" +
            std::to_string(m.bits_per_pixel) + " ";
  }
  return text;
}

struct SearchCase {
  const char* name;
  int32_t choice;
  int32_t bpp;
  std::vector<Mode> available;
  std::vector<Mode> expected_attempts;
  int expected_result;
};

TEST(ModeSearch, TriesModesInTheOrderOfTheChoice) {
  const std::vector<Mode> nothing;
  const SearchCase cases[] = {
      {"requested mode available", 17, 32, {{400, 300, 32}}, {{400, 300, 32}}, 0},
      {"resolution first, 32, nothing available",
       17, 32, nothing,
       {{400, 300, 32}, {400, 300, 32}, {400, 300, 24}, {400, 300, 16}}, 3},
      {"resolution first, 16, only 24 available",
       17, 16, {{400, 300, 24}},
       {{400, 300, 16}, {400, 300, 32}, {400, 300, 24}}, 0},
      {"resolution first never changes the resolution",
       17, 32, {{640, 480, 32}},
       {{400, 300, 32}, {400, 300, 32}, {400, 300, 24}, {400, 300, 16}}, 3},
      {"bit depth first, 32, nothing available",
       18, 32, nothing,
       {{400, 300, 32}, {400, 300, 32}, {400, 300, 24}, {640, 480, 32}, {640, 480, 24},
        {800, 600, 32}, {800, 600, 24}}, 3},
      {"bit depth first, 32, stops at 640x480x24",
       18, 32, {{640, 480, 24}, {800, 600, 32}},
       {{400, 300, 32}, {400, 300, 32}, {400, 300, 24}, {640, 480, 32}, {640, 480, 24}}, 0},
      {"bit depth first, 16, nothing available",
       18, 16, nothing,
       {{400, 300, 16}, {400, 300, 16}, {640, 480, 16}, {800, 600, 16}}, 3},
      {"bit depth first, 16, never another depth",
       18, 16, {{400, 300, 32}, {800, 600, 16}},
       {{400, 300, 16}, {400, 300, 16}, {640, 480, 16}, {800, 600, 16}}, 0},
  };
  for (const SearchCase& c : cases) {
    FakeScreen screen{c.available, 3, {}};
    // std::ref lets the attempts land in this screen, not in a copy.
    const int result = display::ModeSearch(400, 300, c.bpp, c.choice, std::ref(screen));
    EXPECT_EQ(Describe(screen.attempts), Describe(c.expected_attempts)) << c.name;
    EXPECT_EQ(result, c.expected_result) << c.name;
  }
}

TEST(ModeSearch, ReturnsTheLastAttemptsErrorAndSkipsSmallerResolutions) {
  // Errors change from attempt to attempt; the last one is reported.
  std::vector<Mode> attempts;
  auto failing = [&](int32_t w, int32_t h, int32_t bpp) {
    attempts.push_back({w, h, bpp});
    // Attempts 1 and 2 fail with 2, and every later attempt with 4.
    return attempts.size() < 3 ? 2 : 4;
  };
  EXPECT_EQ(display::ModeSearch(640, 480, 16, 18, failing), 4);
  // 400 x 300 is smaller than the request and is never tried.
  EXPECT_EQ(Describe(attempts), "640x480x16 640x480x16 800x600x16 ");
}

// The display on the headless backend: a narrowed mode table makes the search
// settle on 640 x 480, and the frame lands centred at (120, 90) of its surface.
TEST(DisplayOpen, SettlesOnAnAvailableModeAndCentresTheFrame) {
  // Only 640 x 480 x 32 is on offer, so the bit-depth-first search fails at 400 x 300 and settles
  // on 640 x 480.
  platform::SelectBackend(platform::Backend::Headless);
  platform::SetAvailableModes({{640, 480, 32}});
  ASSERT_EQ(display::DisplayOpen(400, 300, 32, display::kBitDepthFirst), 0);
  const display::DisplayState& state = display::State();
  EXPECT_EQ(state.full_screen, 1);
  EXPECT_EQ(state.mode_width, 640);
  EXPECT_EQ(state.mode_height, 480);
  EXPECT_EQ(state.mode_bits_per_pixel, 32);

  // The corners (0, 0) and (399, 299) span the whole 400 x 300 frame.
  display::SetPresentRect(0, 0, 399, 299);
  std::vector<uint32_t> frame(400 * 300, 0x00FFFFFF);
  display::Present(reinterpret_cast<const uint8_t*>(frame.data()), 32);
  // The frame went into one buffer of the pair; it is the back buffer again
  // after a second flip.
  display::Present(reinterpret_cast<const uint8_t*>(frame.data()), 32);
  platform::LockedSurface surface;
  ASSERT_TRUE(platform::LockBackBuffer(&surface));
  auto pixel = [&](int x, int y) {
    // pitch is in bytes, so the row is located before indexing 32-bit pixels.
    return reinterpret_cast<const uint32_t*>(surface.pixels + y * surface.pitch)[x];
  };
  // (640 - 400) / 2 = 120 and (480 - 300) / 2 = 90; the far corner lands at (519, 389).
  EXPECT_EQ(pixel(120, 90), 0x00FFFFFFu);
  EXPECT_EQ(pixel(519, 389), 0x00FFFFFFu);
  EXPECT_EQ(pixel(119, 90), 0u) << "the border stays as blanked";
  EXPECT_EQ(pixel(520, 389), 0u);
  EXPECT_EQ(pixel(120, 89), 0u);
  EXPECT_EQ(pixel(120, 390), 0u);
  platform::UnlockBackBuffer();

  display::DisplayClose();
  EXPECT_EQ(display::State().surface_active, 0);
  platform::SetAvailableModes({});
  // With an empty mode table every attempt is refused, and DisplayOpen returns 3.
  EXPECT_EQ(display::DisplayOpen(400, 300, 32, display::kResolutionFirst), 3);
}

}  // namespace
