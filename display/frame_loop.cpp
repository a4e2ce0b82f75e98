#include "display/frame_loop.h"

#include "display/display.h"
#include "display/frame_buffer.h"
#include "platform/platform.h"

namespace display {
namespace {
uint32_t g_frames_presented = 0;
uint32_t g_frame_budget = 0;
uint32_t g_part_first_frame = 0;
bool g_budget_tapped = false;  // the held answer of the tap was given
}  // namespace

PartClock::PartClock() : start_ms_(platform::TimeMs()) {}

float PartClock::T() const { return DemoTime(start_ms_, platform::TimeMs()); }

int32_t EscapeHeld() {
  if (g_frame_budget != 0 && g_frames_presented - g_part_first_frame >= g_frame_budget) {
    if (!g_budget_tapped) {
      g_budget_tapped = true;
      return int32_t(platform::kEscapeHeld);
    }
  }
  return int32_t(platform::EscapeState());
}

void SetPartFrameBudget(uint32_t frames) { g_frame_budget = frames; }

void BeginPartFrames() {
  g_part_first_frame = g_frames_presented;
  g_budget_tapped = false;
}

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
  Present(FramePicture().pixels, 32);
}

uint32_t FramesPresented() { return g_frames_presented; }

}  // namespace display
