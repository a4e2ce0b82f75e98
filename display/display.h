// The display: opens the window or a full-screen mode, shows the frame buffer
// on every frame and closes again at shutdown.
//
// Full screen, the mode is found by ModeSearch, the frame is centred in it and
// converted to the mode's pixel format by ConvertBlock. Windowed, the 32-bit
// frame is handed to the window unchanged and the presentation rectangle is
// not used.
#pragma once

#include <cstdint>

#include "display/convert_block.h"
#include "display/mode_search.h"

namespace display {

// Opens the display for pictures of width x height at bits_per_pixel, full
// screen or windowed as the dialog's choice says. Returns 0 on success, the
// last mode attempt's error (1 to 4) when no full-screen mode could be set, or
// -1 when the black start-up picture cannot be allocated.
int DisplayOpen(int32_t width, int32_t height, int32_t bits_per_pixel, int32_t choice);

// Shows a picture of the frame size; the shell passes the frame buffer and 32.
// Returns 0.
int Present(const uint8_t* pixels, int32_t bits_per_pixel);

// The part of the picture that the full-screen present converts, inclusive,
// in frame coordinates.
void SetPresentRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1);

// Leaves full screen, closes the window; returns 0. Later presents show
// nothing.
int DisplayClose();

// The state a caller may look at.
struct DisplayState {
  int32_t frame_width = 0;
  int32_t frame_height = 0;
  int32_t bits_per_pixel = 0;  // requested
  int32_t full_screen = 0;     // 1 full screen, 0 windowed
  int32_t mode_width = 0;      // mode in use, or frame size at 32 when windowed
  int32_t mode_height = 0;
  int32_t mode_bits_per_pixel = 0;
  int32_t surface_active = 0;  // 1 after a mode attempt succeeded
  int32_t rect_x0 = 0, rect_y0 = 0, rect_x1 = 0, rect_y1 = 0;
};
const DisplayState& State();

}  // namespace display
