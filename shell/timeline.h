// The timeline: the parts of the presentation in the order they play, and the
// set-ups that load what they need, in the order they must run (loaders share
// state between loads, so the set-up order is fixed and differs from the play
// order).
//
// Each subsystem adds its own entries to the two tables in timeline.cpp.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace shell {

// A part returns the Escape state (nonzero ends the timeline).
struct TimelineEntry {
  const char* name;  // as the run log shows it, e.g. "OpeningPart"
  int32_t (*run)();
};

struct SetUpEntry {
  const char* name;
  void (*run)();
};

std::span<const SetUpEntry> SetUps();
std::span<const TimelineEntry> Timeline();

// Runs each set-up in order.
void RunSetUps(std::span<const SetUpEntry> set_ups);

// What one part of the last RunTimeline cost.
struct PartCost {
  const char* name;
  uint32_t frames;
  double seconds;  // wall-clock time the part took, drawing and presenting
  // Wall-clock time from one presented frame to the next, per frame of the
  // part (on the headless clock only, where every presentation advances the
  // clock; empty otherwise).
  std::vector<double> frame_seconds;
};

// Prints each part's frame count, mean, median and worst frame time, the
// last two also as multiples of a plain copy of the frame buffer timed now.
void PrintPartCosts(const std::vector<PartCost>& costs);

// Runs the parts in order, each between a part_begin and a part_end event of
// the run log; stops after the first part that returns nonzero and returns
// that value (0 when every part ran). The cost of each part that ran is kept
// in `costs` when given.
int32_t RunTimeline(std::span<const TimelineEntry> timeline,
                    std::vector<PartCost>* costs = nullptr);

}  // namespace shell
