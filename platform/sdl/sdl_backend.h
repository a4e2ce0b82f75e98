// The SDL2 backend of platform.h: real clock, event pump, message boxes.
#pragma once

#include <cstdint>

namespace platform::sdl {

uint32_t TimeMs();
void Sleep(uint32_t ms);
void Idle();
int16_t EscapeState();
void ShowMessage(const char* text, const char* caption);

}  // namespace platform::sdl
