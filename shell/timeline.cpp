#include "shell/timeline.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "display/frame_buffer.h"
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

using Clock = std::chrono::steady_clock;

// Times the frames of the running part: on the headless clock every
// presentation advances the clock, so each advance that follows a new
// presentation ends one frame. (Idle steps without a presentation, as in the
// end part's wait, fall into the next frame.)
struct FrameTimer {
  std::vector<double>* sink = nullptr;
  Clock::time_point last;
  uint32_t last_frames = 0;
};
FrameTimer frame_timer;

void StartFrameTimer(std::vector<double>* sink) {
  static const bool listening = [] {
    platform::AddClockListener([](uint32_t) {
      FrameTimer& timer = frame_timer;
      const uint32_t frames = display::FramesPresented();
      if (timer.sink == nullptr || frames == timer.last_frames) return;
      const Clock::time_point now = Clock::now();
      timer.sink->push_back(std::chrono::duration<double>(now - timer.last).count());
      timer.last = now;
      timer.last_frames = frames;
    });
    return true;
  }();
  (void)listening;
  frame_timer.sink = sink;
  frame_timer.last = Clock::now();
  frame_timer.last_frames = display::FramesPresented();
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0.0;
  std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
  return values[values.size() / 2];
}

// The median time of a plain copy of the whole frame buffer.
double FrameCopySeconds() {
  resources::Picture& frame = display::FramePicture();
  const size_t bytes = size_t(frame.width) * size_t(frame.height) * 4;
  if (frame.pixels == nullptr || bytes == 0) return 0.0;
  std::vector<uint8_t> source(frame.pixels, frame.pixels + bytes);
  std::vector<double> times;
  for (int i = 0; i < 200; ++i) {
    const Clock::time_point begin = Clock::now();
    std::memcpy(frame.pixels, source.data(), bytes);
    times.push_back(std::chrono::duration<double>(Clock::now() - begin).count());
  }
  return Median(times);
}

}  // namespace

void PrintPartCosts(const std::vector<PartCost>& costs) {
  const double copy = FrameCopySeconds();
  std::printf("%-16s %7s %9s %7s %10s %9s %9s %9s\n", "part", "frames", "ms/frame", "fps",
              "median ms", "worst ms", "median x", "worst x");
  for (const PartCost& cost : costs) {
    const double per_frame = cost.frames ? cost.seconds / cost.frames : 0.0;
    const double median = Median(cost.frame_seconds);
    const double worst = cost.frame_seconds.empty()
                             ? 0.0
                             : *std::max_element(cost.frame_seconds.begin(), cost.frame_seconds.end());
    std::printf("%-16s %7u %9.3f %7.1f %10.3f %9.3f %9.1f %9.1f\n", cost.name, cost.frames,
                per_frame * 1000.0, per_frame > 0.0 ? 1.0 / per_frame : 0.0, median * 1000.0,
                worst * 1000.0, copy > 0.0 ? median / copy : 0.0, copy > 0.0 ? worst / copy : 0.0);
  }
  std::printf("(median x, worst x: multiples of one plain copy of the frame, %.4f ms)\n",
              copy * 1000.0);
}

std::span<const SetUpEntry> SetUps() { return kSetUps; }
std::span<const TimelineEntry> Timeline() { return kTimeline; }

void RunSetUps(std::span<const SetUpEntry> set_ups, std::vector<PartCost>* costs) {
  using Clock = std::chrono::steady_clock;
  for (const SetUpEntry& set_up : set_ups) {
    const Clock::time_point start = Clock::now();
    set_up.run();
    const std::chrono::duration<double> took = Clock::now() - start;
    if (costs != nullptr) costs->push_back({set_up.name, 0, took.count(), {}});
    platform::PumpEvents();  // the window stays responsive while loading
  }
}

int32_t RunTimeline(std::span<const TimelineEntry> timeline, std::vector<PartCost>* costs) {
  for (const TimelineEntry& part : timeline) {
    std::vector<double> frame_seconds;
    if (costs != nullptr) StartFrameTimer(&frame_seconds);
    LogPartBegin(part.name);
    platform::SetProgressPart(part.name);
    display::BeginPartFrames();
    const uint32_t frames_before = display::FramesPresented();
    const Clock::time_point start = Clock::now();
    const int32_t result = part.run();
    const std::chrono::duration<double> took = Clock::now() - start;
    if (costs != nullptr) StartFrameTimer(nullptr);
    const uint32_t frames = display::FramesPresented() - frames_before;
    LogPartEnd(part.name, frames);
    if (costs != nullptr) {
      costs->push_back({part.name, frames, took.count(), std::move(frame_seconds)});
    }
    if (result != 0) return result;
  }
  return 0;
}

}  // namespace shell
