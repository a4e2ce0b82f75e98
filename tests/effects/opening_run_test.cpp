// The opening part run as the timeline runs it: headless, on the virtual
// clock, with the music's sync codes scripted.
#include <gtest/gtest.h>

#include <memory>

#include "display/frame_buffer.h"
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

// Each frame's levels come from the state before that frame's polls: a flash
// heard on a frame shows from the next one. Under a black start picture at
// full level, the first frame carries only the resting flash (2).
TEST_F(OpeningRun, LevelsAreTakenBeforeTheFramePollsItsCodes) {
  OpeningPictures saved = std::move(opening_pictures);
  opening_pictures = OpeningPictures{};
  resources::Picture& black = opening_pictures.start_picture;
  black.width = display::kFrameWidth;
  black.height = display::kFrameHeight;
  black.bits_per_pixel = 32;
  black.owned_pixels = std::make_unique<uint8_t[]>(size_t(black.width) * black.height * 4);
  black.pixels = black.owned_pixels.get();

  sync_.heard_at = {{1, start_ms_}, {5, start_ms_}};  // a flash, and the end
  EXPECT_EQ(FramesOf([] { EXPECT_EQ(OpeningPart(), 0); }), 1u);
  opening_pictures = std::move(saved);
  const resources::Picture& frame = display::FramePicture();
  for (const int32_t y : {0, 150, 295})
    EXPECT_EQ(frame.Pixels32()[y * frame.width + 200] & 0xFFFFFF, 0x020202u) << "row " << y;
}

}  // namespace
}  // namespace effects
