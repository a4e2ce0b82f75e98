/*
 * Implements the SDL side of platform.h's clock, waits and key queries. Each query, sleep and idle
 * step first drains SDL's event queue through PumpEvents. That records Escape and a window close
 * in two atomic flags, and redraws the last picture on exposure or resize. Time is a steady clock
 * measured from the first TimeMs call. Nothing ever clears the closed flag, so after a close
 * EscapeState keeps reporting Escape held.
 */
#include "platform/sdl/sdl_backend.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "platform/platform.h"
#include "platform/sdl/sdl_library.h"

namespace platform::sdl {
namespace {
std::atomic<bool> g_escape{false};
std::atomic<bool> g_closed{false};
}  // namespace

void PumpEvents() {
  const SdlLibrary* sdl = Library();
  // Without SDL2 loaded or video initialised there is no event queue, so this returns without
  // touching the flags.
  if (sdl == nullptr || sdl->WasInit(SDL_INIT_VIDEO) == 0) return;
  SDL_Event event;
  while (sdl->PollEvent(&event)) {
    switch (event.type) {
      case SDL_QUIT:
        g_closed.store(true, std::memory_order_release);
        break;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
          g_closed.store(true, std::memory_order_release);
        } else if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                   event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          Redraw();
        }
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        if (event.key.keysym.sym == SDLK_ESCAPE) {
          // Key down sets the flag and key up clears it; auto-repeated key downs keep it set.
          g_escape.store(event.type == SDL_KEYDOWN, std::memory_order_release);
        }
        break;
      default:
        break;
    }
  }
}

uint32_t TimeMs() {
  using namespace std::chrono;
  // Initialised on the first call, so the clock reads about 0 then; the uint32_t cast wraps after
  // about 49.7 days.
  static const auto start = steady_clock::now();
  return uint32_t(duration_cast<milliseconds>(steady_clock::now() - start).count());
}

void Sleep(uint32_t ms, bool stop_when_closed) {
  const uint32_t start = TimeMs();
  for (;;) {
    PumpEvents();
    if (stop_when_closed && g_closed.load(std::memory_order_acquire)) break;
    // Unsigned subtraction keeps the elapsed time right even when TimeMs wraps between start and
    // now.
    const uint32_t elapsed = TimeMs() - start;
    if (elapsed >= ms) break;
    // Sleeps in slices of at most 5 ms so events are pumped that often: a 12 ms sleep takes
    // roughly 5, 5 and 2 ms.
    std::this_thread::sleep_for(std::chrono::milliseconds(std::min<uint32_t>(ms - elapsed, 5)));
  }
}

void Idle() {
  PumpEvents();
  std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

bool WindowClosed() {
  PumpEvents();
  return g_closed.load(std::memory_order_acquire);
}

int16_t EscapeState() {
  PumpEvents();
  const bool held = g_escape.load(std::memory_order_acquire) ||
                    g_closed.load(std::memory_order_acquire);
  return held ? kEscapeHeld : int16_t(0);
}

void ShowMessage(const char* text, const char* caption) {
  const SdlLibrary* sdl = Library();
  if (sdl == nullptr) {
    // Without SDL2 the message still reaches the user on stderr.
    std::fprintf(stderr, "%s: %s\n", caption, text);  // no box to show it in
    return;
  }
  sdl->ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption, text, nullptr);
}

}  // namespace platform::sdl
