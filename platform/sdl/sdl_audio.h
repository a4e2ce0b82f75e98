// The SDL backend's sound output.
#pragma once

#include <functional>
#include <memory>

#include "platform/audio.h"

namespace platform::sdl {

std::unique_ptr<WaveOut> OpenWaveOut(std::function<void()> wake);

}  // namespace platform::sdl
