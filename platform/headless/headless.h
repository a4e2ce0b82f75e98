// The headless backend: a virtual millisecond clock that starts at 0 and moves
// only when the program presents, sleeps or idles.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace platform::headless {

uint32_t TimeMs();
void Advance(uint32_t ms);
void AddListener(ClockListener listener);

// Escape as the headless run sees it: held once SetEscapeHeld(true) was called
// (the --until limit does that).
int16_t EscapeState();
void SetEscapeHeld(bool held);

}  // namespace platform::headless
