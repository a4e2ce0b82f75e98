// The progress of a long headless run (a video, a capture or a sound track):
// while stderr is a terminal, one line there is rewritten as frames are
// presented (the part, the show time, the frames and the speed against real
// time); at the end one summary line follows, terminal or not.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace platform {

// What a progress line shows.
struct ProgressState {
  std::string part;          // the part playing; empty before the first
  uint32_t show_ms = 0;      // the run's clock
  uint32_t frames = 0;       // presented since the report began
  double wall_seconds = 0;   // real time since the report began
};

// "OpeningPart  0:12.3 shown  370 frames  25.1 x real time"
std::string FormatProgress(const ProgressState& state);
// "kavlan: 5412 frames, 3:00.4 of show in 7.1 s (25.4 x real time)"
std::string FormatProgressSummary(const ProgressState& state);

// Starts the report on stderr, with the live line when stderr is a terminal.
void BeginProgress();
// The same on `out`, with the live line when `live` is true.
void BeginProgressOn(FILE* out, bool live);
// The part that starts now; ignored while no report runs.
void SetProgressPart(const char* name);
// One presented frame (the headless backend calls it on every present).
void CountProgressFrame();
// Ends the live line and writes the summary; nothing when no report runs.
void EndProgress();

}  // namespace platform
