#include "shell/timeline.h"

#include <chrono>
#include <vector>

#include "display/frame_loop.h"
#include "effects/metaballs.h"
#include "effects/morph.h"
#include "effects/opening_part.h"
#include "effects/scene_parts.h"
#include "effects/super_wire.h"
#include "platform/platform.h"
#include "platform/progress.h"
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
    {"blob pictures", effects::BlobPicturesSetUp},
    {"morph set-up", effects::MorphSetUp},
    {"blob set-up", effects::MetaballsSetUp},
    {"wire pictures", effects::WirePicturesSetUp},
    {"end picture", EndPictureSetUp},
    {"super wire scene", effects::SuperWireSetUp},
    {"scene parts set-up", effects::ScenePartsSetUp},
};

// In play order: OpeningPart, FirstScenePart, BlobPart, SecondScenePart,
// WirePart, MorphPart, EndPart (the two scene parts run one loop, each over
// its own scene).
const std::vector<TimelineEntry> kTimeline = {
    {"OpeningPart", effects::OpeningPart},
    {"FirstScenePart", effects::FirstScenePart},
    {"BlobPart", effects::BlobPart},
    {"SecondScenePart", effects::SecondScenePart},
    {"WirePart", effects::WirePart},
    {"MorphPart", [] { return effects::MorphPart(effects::kMorphPartCode); }},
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
    platform::SetProgressPart(part.name);
    display::BeginPartFrames();
    const uint32_t frames_before = display::FramesPresented();
    const Clock::time_point start = Clock::now();
    const int32_t result = part.run();
    const std::chrono::duration<double> took = Clock::now() - start;
    const uint32_t frames = display::FramesPresented() - frames_before;
    LogPartEnd(part.name, frames);
    if (costs != nullptr) {
      costs->push_back({part.name, frames, took.count(), display::PartFrameTimesUs()});
    }
    if (result != 0) return result;
  }
  return 0;
}

}  // namespace shell
