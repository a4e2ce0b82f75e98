// The frame loops of the parts that run until Escape or a sync code: one
// picture a step of the part clock, presented, then the exit checks.
#pragma once

#include <cstdint>

#include "display/frame_buffer.h"
#include "display/frame_loop.h"
#include "display/frame_routines.h"
#include "music/sync.h"
#include "resources/picture.h"

namespace effects {

// Draws draw(frame, t) and presents it until Escape is held or, after a
// presented frame, the end code is heard. The part clock starts here, so
// whatever the part sets up before the call is not counted. Returns
// display::EscapeHeld().
template <typename DrawFrame>
int32_t RunPartFrames(int end_code, DrawFrame&& draw) {
  resources::Picture& frame = display::FramePicture();
  display::PartClock clock;
  for (;;) {
    const float t = clock.T();
    draw(frame, t);
    display::PresentFrame();
    if (display::EscapeHeld() != 0) break;
    if (music::SyncReached(end_code)) break;
  }
  return display::EscapeHeld();
}

// Blackens the frame, forgets earlier occurrences of the code, then draws
// draw(frame, t) and presents it until Escape is held or the code is heard;
// the code is asked for before the frame is drawn, so the frame of the code
// is still shown. Returns display::EscapeHeld().
template <typename DrawFrame>
int32_t RunPartUntilCode(int code, DrawFrame&& draw) {
  resources::Picture& frame = display::FramePicture();
  display::SubtractColour(frame, 255, 255, 255);
  music::DrainSync(code);
  display::PartClock clock;
  for (;;) {
    const float t = clock.T();
    const bool done = music::SyncReached(code);
    draw(frame, t);
    display::PresentFrame();
    if (display::EscapeHeld() != 0 || done) break;
  }
  return display::EscapeHeld();
}

// Adds the white flash that fades from flash_time at the given rate.
inline void AddFlash(resources::Picture& frame, float t, int32_t flash_time, float rate) {
  const int32_t flash = display::FlashLevel(t, flash_time, rate);
  if (flash > 0) display::AddColour(frame, flash, flash, flash);
}

}  // namespace effects
