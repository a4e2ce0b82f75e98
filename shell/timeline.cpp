#include "shell/timeline.h"

#include <vector>

#include "platform/platform.h"
#include "shell/event_log.h"
#include "shell/frame_loop.h"

namespace shell {
namespace {

// In set-up order:
//   1. opening set-up (start picture, first floor map)
//   2. blob pictures
//   3. morph set-up
//   4. blob set-up
//   5. wire pictures (second floor map, wire background)
//   6. end picture
//   7. the "Super wire" scene
//   8. scene parts set-up
const std::vector<SetUpEntry> kSetUps = {
};

// In play order: OpeningPart, ScenePart (first scene), BlobPart, ScenePart
// (second scene), WirePart, MorphPart, EndPart.
const std::vector<TimelineEntry> kTimeline = {
};

}  // namespace

std::span<const SetUpEntry> SetUps() { return kSetUps; }
std::span<const TimelineEntry> Timeline() { return kTimeline; }

void RunSetUps(std::span<const SetUpEntry> set_ups) {
  for (const SetUpEntry& set_up : set_ups) {
    set_up.run();
    platform::PumpEvents();  // the window stays responsive while loading
  }
}

int32_t RunTimeline(std::span<const TimelineEntry> timeline) {
  for (const TimelineEntry& part : timeline) {
    LogPartBegin(part.name);
    const uint32_t frames_before = FramesPresented();
    const int32_t result = part.run();
    LogPartEnd(part.name, FramesPresented() - frames_before);
    if (result != 0) return result;
  }
  return 0;
}

}  // namespace shell
