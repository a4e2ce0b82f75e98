// Backend dispatch for the calls of platform.h.
#include "platform/platform.h"

#include <cstdio>

#include "platform/headless/headless.h"
#include "platform/sdl/sdl_backend.h"

namespace platform {
namespace {
// Starts as Sdl until SelectBackend is called; every dispatch below reads it, so TimeMs, Sleep and
// EscapeState follow whichever backend it names at the moment of the call.
Backend g_backend = Backend::Sdl;
uint32_t g_run_limit_ms = 0;
// A function-local static is built on first use, so SetWavPath works even when it runs before this
// file's globals are initialised.
std::string& WavPathStore() {
  static std::string path;
  return path;
}
}  // namespace

void SelectBackend(Backend backend) { g_backend = backend; }
Backend CurrentBackend() { return g_backend; }

uint32_t TimeMs() {
  return g_backend == Backend::Headless ? headless::TimeMs() : sdl::TimeMs();
}

void Sleep(uint32_t ms) {
  if (g_backend == Backend::Headless) {
    headless::Advance(ms);
  } else {
    sdl::Sleep(ms);
  }
}

void Idle() {
  if (g_backend == Backend::Headless) {
    headless::Advance(1);
  } else {
    sdl::Idle();
  }
}

// Headless never reports a closed window, and the && keeps sdl::WindowClosed, which pumps events,
// from being called headless.
bool WindowClosed() { return g_backend == Backend::Sdl && sdl::WindowClosed(); }

void SleepUnlessClosed(uint32_t ms) {
  if (g_backend == Backend::Headless) {
    headless::Advance(ms);
  } else {
    sdl::Sleep(ms, /*stop_when_closed=*/true);
  }
}

int16_t EscapeState() {
  const int16_t state =
      g_backend == Backend::Headless ? headless::EscapeState() : sdl::EscapeState();
  // The backend's own key state wins; only when it reports nothing does the run limit count.
  if (state != 0) return state;
  // With a limit of 90000, TimeMs 89999 still gives 0 and 90000 gives kEscapeHeld, so every part
  // ends as on a real Escape.
  if (RunLimitReached()) return kEscapeHeld;
  return 0;
}

void ShowMessage(const char* text, const char* caption) {
  std::fprintf(stderr, "%s: %s\n", caption, text);
  if (g_backend == Backend::Sdl) sdl::ShowMessage(text, caption);
}

// Goes to the headless clock whatever backend is selected.
void AdvanceVirtualClock(uint32_t ms) { headless::Advance(ms); }
void AddClockListener(ClockListener listener) { headless::AddListener(std::move(listener)); }

void SetRunLimit(uint32_t ms) { g_run_limit_ms = ms; }
uint32_t RunLimit() { return g_run_limit_ms; }
// A limit of 0 is never reached, however far the clock runs.
bool RunLimitReached() { return g_run_limit_ms != 0 && TimeMs() >= g_run_limit_ms; }

void SetWavPath(std::string path) { WavPathStore() = std::move(path); }
const std::string& WavPath() { return WavPathStore(); }

void PumpEvents() {
  if (g_backend == Backend::Sdl) sdl::PumpEvents();
}

}  // namespace platform
