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
  // As the run log and the timedemo show it, e.g. "OpeningPart"; unique in
  // the timeline, so a part that plays twice with other data gets a name for
  // each (the two scene parts: "FirstScenePart", "SecondScenePart").
  const char* name;
  int32_t (*run)();
};

// A set-up loads what its parts need. A picture it cannot load is reported
// with one line naming the file (resources::LoadSetUpPicture) and left empty.
struct SetUpEntry {
  const char* name;  // e.g. "opening set-up"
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
};

// Runs the parts in order, each between a part_begin and a part_end event of
// the run log; stops after the first part that returns nonzero and returns
// that value (0 when every part ran). The cost of each part that ran is kept
// in `costs` when given.
int32_t RunTimeline(std::span<const TimelineEntry> timeline,
                    std::vector<PartCost>* costs = nullptr);

}  // namespace shell
