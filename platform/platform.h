// The seam between the portable core and the machine.
//
// Everything the core needs from the operating system passes through here:
// the millisecond clock and sleeping, the Escape key, message boxes, and the
// choice of backend. Two backends implement it: sdl/ (a real window, full
// screen, audio) and headless/ (a virtual clock that only moves when the
// program presents a frame, sleeps or idles, so that a run can be replayed
// byte for byte). Parts read time from here, never from the OS. The window
// and full-screen surfaces are in video.h, dialogs in dialog.h, sound in
// audio.h.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace platform {

enum class Backend {
  Sdl,       // real window or full screen, real time, real audio
  Headless,  // no window, virtual clock, simulated audio
};

// Chooses the backend once, before anything else in this namespace is used.
void SelectBackend(Backend backend);
Backend CurrentBackend();

// Milliseconds since an arbitrary start, wrapping at 2^32 (timeGetTime).
uint32_t TimeMs();

// Sleeps for ms milliseconds; the window stays responsive (events are
// pumped) and the headless clock advances by ms.
void Sleep(uint32_t ms);

// One step of a wait loop that polls something else (the end part's wait for
// its sync code): pumps events and gives up the processor briefly; headless,
// advances the virtual clock by 1 ms.
void Idle();

// True once the user has closed the window (never headless). A closed window
// leaves nothing to show, so waits that ignore Escape still end on it.
bool WindowClosed();

// Sleep that ends early once the window has been closed; headless, the same
// as Sleep.
void SleepUnlessClosed(uint32_t ms);

// The key state of a held key: the high bit (held) and the low bit (pressed
// since the last query).
inline constexpr int16_t kEscapeHeld = int16_t(0x8001);

// State of the Escape key as GetAsyncKeyState(27) reports it: nonzero while
// held (kEscapeHeld). Closing the window counts as Escape held from then on, so every part
// ends and the run shuts down cleanly.
int16_t EscapeState();

// A modal message with an OK button (MessageBoxA with no owner); the text is
// also written to stderr. Headless, it is only written to stderr.
void ShowMessage(const char* text, const char* caption);

// Headless only: advances the virtual clock by ms. Every listener registered
// below runs after each advance, on the calling thread, before this returns
// (the simulated audio device finishes and refills its buffers there).
void AdvanceVirtualClock(uint32_t ms);
using ClockListener = std::function<void(uint32_t now_ms)>;
void AddClockListener(ClockListener listener);

// Ends the run as a held Escape would once TimeMs() reaches ms (--until); in
// both backends. 0 removes the limit.
void SetRunLimit(uint32_t ms);
// The limit set there (0: none), and whether the clock has reached it.
uint32_t RunLimit();
bool RunLimitReached();

// Where the whole sound track is written (--wav FILE); empty when nowhere.
// Set from the command line before anything opens; the headless sound output
// reads it when it opens.
void SetWavPath(std::string path);
const std::string& WavPath();

// Reads pending window events (Escape, the close box, exposure) without
// waiting; nothing headless. For long work between frames, such as loading.
void PumpEvents();

}  // namespace platform
