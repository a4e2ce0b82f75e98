// The SDL2 backend of platform.h and video.h. The main thread owns all of SDL
// video: the window, its renderer and textures, and the event pump, which runs
// in every present, sleep, idle step and Escape query, so the window stays
// responsive during every wait.
#pragma once

#include <cstdint>
#include <string>

#include "platform/video.h"

namespace platform::sdl {

uint32_t TimeMs();
// Pumps events while it sleeps; with stop_when_closed it returns as soon as
// the window has been closed.
void Sleep(uint32_t ms, bool stop_when_closed = false);
bool WindowClosed();
void Idle();
int16_t EscapeState();
void ShowMessage(const char* text, const char* caption);

// Reads pending window events: Escape, the close box (which counts as Escape
// held from then on) and exposure (the last picture is shown again).
void PumpEvents();

bool DisplayReachable(std::string* reason);
bool OpenWindow(int32_t width, int32_t height);
int SetFullscreenMode(const VideoMode& mode);
void LeaveFullscreen();
bool LockBackBuffer(LockedSurface* surface);
void UnlockBackBuffer();
void Flip();
void PresentWindowed(const uint8_t* pixels, int32_t width, int32_t height);
void ShowCursor(bool visible);
void CloseWindow();
// Shows the last picture again (after the window was uncovered or resized).
void Redraw();

}  // namespace platform::sdl
