// Frame cost of every part of the timeline on the generated data set, as
// the median and the worst of 240 frames spread over the part's length, each
// also as a multiple of a plain copy of the 400 x 300 frame timed the same
// way in the same run ("median_copies", "worst_copies").
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <vector>

#include "display/frame_buffer.h"
#include "display/frame_routines.h"
#include "effects/metaballs.h"
#include "effects/morph.h"
#include "effects/opening_part.h"
#include "effects/scene_parts.h"
#include "effects/super_wire.h"
#include "resources/data_pack.h"

namespace {

// Each pass of FrameTimes takes this many samples at t = 1900 * k / 240, so k = 0 gives t = 0 and
// k = 239 gives about 1892.1; the end of the part itself is never sampled.
constexpr int kFrames = 240;
constexpr float kPartLength = 1900.0f;  // demo time units, about 27 s

using Clock = std::chrono::steady_clock;

// Loads everything the parts draw with, once, from the build folder.
void SetUpParts() {
  // A function-local static runs this set-up once per process; if the chdir fails it returns false
  // before loading anything, and later calls do not run it again.
  static const bool done = [] {
    if (chdir(KAVLAN_BUILD_DIR) != 0) return false;
    resources::OpenPack(resources::kPackFileName);
    display::AllocateFrameBuffer();
    effects::OpeningSetUp();
    effects::BlobPicturesSetUp();
    effects::MorphSetUp();
    effects::MetaballsSetUp();
    effects::WirePicturesSetUp();
    effects::SuperWireSetUp();
    effects::ScenePartsSetUp();
    return true;
  }();
  (void)done;
}

// Seconds of each of kFrames calls of frame(t), t spread over the part.
std::vector<double> FrameTimes(const std::function<void(float)>& frame) {
  // Wall time from steady_clock, unlike the processor clocks of the other benches, so the copy
  // baseline below is timed the same way to keep the ratios comparable.
  std::vector<double> seconds;
  for (int k = 0; k < kFrames; ++k) {
    const float t = kPartLength * float(k) / kFrames;
    const Clock::time_point begin = Clock::now();
    frame(t);
    // Placed before the clock is read again, so the frame's memory writes fall inside the timed
    // interval.
    benchmark::ClobberMemory();
    seconds.push_back(std::chrono::duration<double>(Clock::now() - begin).count());
  }
  return seconds;
}

// Takes the vector by value because nth_element reorders it. For an even count, size / 2 picks the
// upper of the two middle values: with 480 times it returns index 240.
double Median(std::vector<double> v) {
  std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
  return v[v.size() / 2];
}

// Computed once and shared by every part. It copies into the real frame buffer over the same 240
// samples, so each part is divided by a copy made the same way in the same run. SetUpParts runs
// first so the buffer it allocates is in place.
double CopyMedianSeconds() {
  static const double seconds = [] {
    SetUpParts();
    std::vector<uint32_t> source(400 * 300, 0x00123456);
    resources::Picture& frame = display::FramePicture();
    return Median(FrameTimes([&](float) {
      std::memcpy(frame.pixels, source.data(), source.size() * 4);
    }));
  }();
  return seconds;
}

// Every benchmark iteration appends 240 samples, and the median and worst are taken over all of
// them. With median 2 ms and copy 0.1 ms, median_copies is 20.
void RunPart(benchmark::State& state, const std::function<void(float)>& frame) {
  SetUpParts();
  const double copy = CopyMedianSeconds();
  std::vector<double> all;
  for (auto _ : state) {
    const std::vector<double> times = FrameTimes(frame);
    all.insert(all.end(), times.begin(), times.end());
  }
  const double median = Median(all);
  const double worst = *std::max_element(all.begin(), all.end());
  state.counters["median_ms"] = median * 1000.0;
  state.counters["worst_ms"] = worst * 1000.0;
  state.counters["median_copies"] = median / copy;
  state.counters["worst_copies"] = worst / copy;
}

resources::Picture& Frame() { return display::FramePicture(); }

void BM_Part_FrameCopy(benchmark::State& state) {
  std::vector<uint32_t> source(400 * 300, 0x00123456);
  RunPart(state, [&](float) { std::memcpy(Frame().pixels, source.data(), source.size() * 4); });
}

void BM_Part_Opening(benchmark::State& state) {
  effects::OpeningState opening;
  RunPart(state, [&](float t) {
    // The view switches every 300 time units: t = 450 gives int(1.5) = 1, which is odd, so the
    // tube; t = 100 gives 0, the plane.
    opening.view = int(t / 300.0f) % 2 ? effects::OpeningView::kTube : effects::OpeningView::kPlane;
    const effects::OpeningLevels levels = effects::ComputeOpeningLevels(opening, t);
    effects::DrawOpeningFrame(Frame(), opening, levels, t, effects::opening_pictures);
  });
}

void BM_Part_FirstScene(benchmark::State& state) {
  RunPart(state, [](float t) {
    // With no renderer the sample times an empty call, which lowers the median instead of failing
    // the run.
    if (effects::MainRenderer() != nullptr) {
      effects::DrawSceneFrame(Frame(), effects::MainScene(), *effects::MainRenderer(), t);
    }
  });
}

void BM_Part_Blobs(benchmark::State& state) {
  RunPart(state, [](float t) {
    // The background is copied first, so each sample draws the metaballs and the added overlay
    // over a fresh frame rather than over the last one.
    display::CopyPicture(effects::blob_pictures.background, Frame(), 0, 0);
    effects::MetaballsFrame(Frame(), t);
    display::AddPicture(effects::blob_pictures.overlay, Frame(), 0, 0);
  });
}

void BM_Part_SecondScene(benchmark::State& state) {
  RunPart(state, [](float t) {
    if (effects::SecondRenderer() != nullptr) {
      effects::DrawSceneFrame(Frame(), effects::SecondScene(), *effects::SecondRenderer(), t);
    }
  });
}

void BM_Part_Wire(benchmark::State& state) {
  RunPart(state, [](float t) {
    display::CopyPicture(effects::wire_pictures.background, Frame(), 0, 0);
    if (effects::SuperWireMesh() != nullptr) {
      effects::SuperWireFrame(Frame(), t, *effects::SuperWireMesh());
    }
  });
}

void BM_Part_Morph(benchmark::State& state) {
  RunPart(state, [](float t) { effects::MorphFrame(Frame(), t); });
}

}  // namespace

// One iteration each, so every part reports exactly one pass of 240 frames.
BENCHMARK(BM_Part_FrameCopy)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Part_Opening)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Part_FirstScene)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Part_Blobs)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Part_SecondScene)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Part_Wire)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Part_Morph)->Iterations(1)->Unit(benchmark::kMillisecond);
