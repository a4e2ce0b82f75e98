// The program's spine: the entry WinMain, the start-up of the frame buffer
// and the display, and the shutdown.
#pragma once

#include <cstdint>

#include "display/mode_search.h"

namespace shell {

struct LaunchOptions {
  // True: the setup dialog asks. False: the choice and depth below are used
  // as if the dialog had been accepted with them.
  bool show_dialog = true;
  int32_t display_mode_choice = display::kResolutionFirst;
  int32_t bit_depth = 32;
  // Measure and print what each part's frames cost (--timedemo); with a
  // nonzero budget each part ends after that many frames.
  bool timedemo = false;
  uint32_t timedemo_frames = 0;
};

// Runs the whole program in this order: data pack, setup dialog, StartUp,
// the set-ups of every part, a 1000 ms pause, the music, the timeline,
// ShutDown. Returns the process exit status: 0 after the timeline or when the
// dialog was cancelled (nothing is opened then), 1 when the start-up or the
// music start failed (the message has been shown) or no dialog could be
// shown.
int WinMain(const LaunchOptions& launch);

// Frame buffer, audio objects and module, then the display. False when any of
// it failed (the message has been shown).
bool StartUp();

// Stops the music and closes the display; returns 1.
int ShutDown();

}  // namespace shell
