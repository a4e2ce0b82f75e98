// The headless backend: a virtual millisecond clock that starts at 0 and moves
// only when the program presents, sleeps or idles, and a window that exists
// only as the frame sink.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/platform.h"
#include "platform/video.h"

namespace platform::headless {

uint32_t TimeMs();
void Advance(uint32_t ms);
void AddListener(ClockListener listener);

// Escape as the headless run sees it: held once SetEscapeHeld(true) was called.
int16_t EscapeState();
void SetEscapeHeld(bool held);
// For tests: the next queries answer these states in turn (true = held),
// then SetEscapeHeld's state again.
void ScriptEscape(std::vector<bool> answers);

// The video calls of video.h. Every flip and windowed present goes to the
// frame sink and then moves the clock to the next frame time.
bool OpenWindow(int32_t width, int32_t height);
int SetFullscreenMode(const VideoMode& mode);
bool LockBackBuffer(LockedSurface* surface);
void UnlockBackBuffer();
void Flip();
void PresentWindowed(const uint8_t* pixels, int32_t width, int32_t height);
void CloseWindow();

// The video export's frame sink (video_export.cpp): the picture presented at
// the current clock time, stored as WritePng's pixels are.
void ExportFrame(const uint8_t* pixels, int32_t width, int32_t height, int32_t pitch,
                 int32_t bits_per_pixel);

}  // namespace platform::headless
