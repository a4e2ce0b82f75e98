// The SDL backend's sound output.
#pragma once

#include <functional>
#include <memory>

#include "platform/audio.h"

namespace platform::sdl {

std::unique_ptr<WaveOut> OpenWaveOut(std::function<void()> wake);

// The dry spells of every SDL output so far (WaveOutUnderruns).
uint32_t Underruns();

}  // namespace platform::sdl
