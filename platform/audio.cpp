// Backend dispatch for the calls of audio.h.
#include "platform/audio.h"

#include "platform/headless/headless_audio.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_audio.h"

namespace platform {

// The headless backend gets the simulated output; any other backend gets SDL.
std::unique_ptr<WaveOut> OpenWaveOut(std::function<void()> wake) {
  if (CurrentBackend() == Backend::Headless) return headless::OpenWaveOut(std::move(wake));
  return sdl::OpenWaveOut(std::move(wake));
}

// Recording is always headless, whatever the backend.
bool RecordWaveOutput(const char* path) { return headless::RecordWaveOutput(path); }

// The count always comes from the SDL backend.
uint32_t WaveOutUnderruns() { return sdl::Underruns(); }

}  // namespace platform
