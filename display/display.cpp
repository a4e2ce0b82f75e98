#include "display/display.h"

#include <memory>
#include <new>

#include "platform/video.h"

namespace display {
namespace {

DisplayState g_state;

// One full-screen mode attempt: 0, or the error number of the step that
// failed. Each attempt starts from an inactive surface.
int ModeAttemptOnPlatform(int32_t width, int32_t height, int32_t bpp) {
  g_state.surface_active = 0;
  const int result = platform::SetFullscreenMode({width, height, bpp});
  if (result != 0) return result;
  g_state.mode_width = width;
  g_state.mode_height = height;
  g_state.mode_bits_per_pixel = bpp;
  g_state.surface_active = 1;
  platform::ShowCursor(false);
  return 0;
}

// Converts the presentation rectangle of the picture into the back buffer,
// centred in the mode, then flips.
int FullScreenPresent(const uint8_t* pixels, int32_t width, int32_t height, int32_t bpp) {
  if (!g_state.surface_active) return -1;
  platform::LockedSurface surface;
  if (platform::LockBackBuffer(&surface) && surface.pixels != nullptr) {
    ConversionRecord record;
    record.destination_width = g_state.mode_width;
    record.destination_height = g_state.mode_height;
    record.destination_bits_per_pixel = g_state.mode_bits_per_pixel;
    record.destination_pitch = surface.pitch;
    record.source_width = width;
    record.source_height = height;
    record.source_bits_per_pixel = bpp;
    record.source_pitch = width * bpp / 8;
    record.offset_x = g_state.mode_width / 2 - width / 2;
    record.offset_y = g_state.mode_height / 2 - height / 2;
    record.source_pixels = pixels;
    record.destination_pixels = surface.pixels;
    record.rect_x = g_state.rect_x0;
    record.rect_width = g_state.rect_x1 - g_state.rect_x0 + 1;
    record.rect_y = g_state.rect_y0;
    record.rect_height = g_state.rect_y1 - g_state.rect_y0 + 1;
    ConvertBlock(record);
    platform::UnlockBackBuffer();
  }
  platform::Flip();
  return 0;
}

}  // namespace

int DisplayOpen(int32_t width, int32_t height, int32_t bpp, int32_t choice) {
  g_state = DisplayState{};
  g_state.frame_width = width;
  g_state.frame_height = height;
  g_state.bits_per_pixel = bpp;
  SetPresentRect(0, 0, width - 1, height - 1);
  g_state.full_screen = (choice & kWindowed) ? 0 : 1;

  // The window always exists first; full screen then takes it over. Without a
  // window nothing can be shown: report it as the first attempt error.
  if (!platform::OpenWindow(width, height)) return platform::kNoRenderer;

  if (!g_state.full_screen) {
    g_state.mode_width = width;
    g_state.mode_height = height;
    g_state.mode_bits_per_pixel = 32;
    return 0;
  }

  const int result = ModeSearch(width, height, bpp, choice, ModeAttemptOnPlatform);
  if (result != 0) {
    platform::CloseWindow();
    return result;
  }
  SetPresentRect(0, 0, g_state.mode_width - 1, g_state.mode_height - 1);

  // Blank both buffers of the flip pair (and one more for good measure) with a
  // black picture of the mode's size at the requested depth.
  const size_t size = size_t(g_state.mode_width) * g_state.mode_height * (bpp / 8);
  std::unique_ptr<uint8_t[]> black(new (std::nothrow) uint8_t[size]());
  if (!black) return -1;
  for (int i = 0; i < 3; ++i) {
    FullScreenPresent(black.get(), g_state.mode_width, g_state.mode_height, bpp);
  }
  platform::ShowCursor(false);
  return 0;
}

int Present(const uint8_t* pixels, int32_t bpp) {
  if (g_state.full_screen) {
    FullScreenPresent(pixels, g_state.frame_width, g_state.frame_height, bpp);
  } else {
    platform::PresentWindowed(pixels, g_state.frame_width, g_state.frame_height);
  }
  return 0;
}

void SetPresentRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  g_state.rect_x0 = x0;
  g_state.rect_y0 = y0;
  g_state.rect_x1 = x1;
  g_state.rect_y1 = y1;
}

int DisplayClose() {
  platform::ShowCursor(true);
  platform::CloseWindow();
  g_state.surface_active = 0;
  return 0;
}

const DisplayState& State() { return g_state; }

}  // namespace display
