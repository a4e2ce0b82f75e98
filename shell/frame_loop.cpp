#include "shell/frame_loop.h"

#include "display/display.h"
#include "platform/platform.h"
#include "shell/frame_buffer.h"

namespace shell {
namespace {
uint32_t g_frames_presented = 0;
}  // namespace

PartClock::PartClock() : start_ms_(platform::TimeMs()) {}

float PartClock::T() const { return DemoTime(start_ms_, platform::TimeMs()); }

int32_t EscapeHeld() { return int32_t(platform::EscapeState()); }

int32_t ClampLevel(float value) {
  // Clamp in float first: the conversion of a value outside int32 is
  // undefined, and anything beyond 0..255 ends at the same limit.
  if (!(value > 0.0f)) return 0;  // also catches NaN
  if (value >= 255.0f) return 255;
  return int32_t(value);
}

int32_t FlashLevel(float t, int32_t flash_time, float rate) {
  return ClampLevel(255.0f - (t - float(flash_time)) * rate);
}

void PresentFrame() {
  ++g_frames_presented;
  display::Present(FramePicture().pixels, 32);
}

uint32_t FramesPresented() { return g_frames_presented; }

}  // namespace shell
