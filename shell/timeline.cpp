#include "shell/timeline.h"

#include <chrono>
#include <vector>

#include "display/frame_loop.h"
#include "effects/opening_part.h"
#include "platform/platform.h"
#include "shell/end_part.h"
#include "shell/event_log.h"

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
    {"opening set-up", effects::OpeningSetUp},
    {"end picture", EndPictureSetUp},
};

// In play order: OpeningPart, ScenePart (first scene), BlobPart, ScenePart
// (second scene), WirePart, MorphPart, EndPart.
const std::vector<TimelineEntry> kTimeline = {
    {"OpeningPart", effects::OpeningPart},
    {"EndPart", EndPart},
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

int32_t RunTimeline(std::span<const TimelineEntry> timeline, std::vector<PartCost>* costs) {
  using Clock = std::chrono::steady_clock;
  for (const TimelineEntry& part : timeline) {
    LogPartBegin(part.name);
    display::BeginPartFrames();
    const uint32_t frames_before = display::FramesPresented();
    const Clock::time_point start = Clock::now();
    const int32_t result = part.run();
    const std::chrono::duration<double> took = Clock::now() - start;
    const uint32_t frames = display::FramesPresented() - frames_before;
    LogPartEnd(part.name, frames);
    if (costs != nullptr) costs->push_back({part.name, frames, took.count()});
    if (result != 0) return result;
  }
  return 0;
}

}  // namespace shell
