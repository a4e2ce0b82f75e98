// The headless backend's sound output: buffers play on the virtual clock.
#pragma once

#include <functional>
#include <memory>

#include "platform/audio.h"

namespace platform::headless {

std::unique_ptr<WaveOut> OpenWaveOut(std::function<void()> wake);
bool RecordWaveOutput(const char* path);

}  // namespace platform::headless
