// The yardstick of the frame benchmarks: a plain copy of the 400 x 300 frame
// of 32-bit pixels, measured right after each benchmark, in the same run and
// the same conditions, so that every figure comes with its ratio to a copy
// ("frame_copies"). Processor time of the thread on both sides, and the
// median of many copies, so that one disturbed copy changes nothing.
#pragma once

#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace bench_support {

inline double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Processor seconds of one frame copy: the median of 41 samples of 8 copies.
inline double FrameCopySeconds() {
  constexpr size_t kFramePixels = 400 * 300;
  constexpr int kSamples = 41;
  constexpr int kCopiesPerSample = 8;
  static std::vector<uint32_t> source(kFramePixels, 0x00123456), destination(kFramePixels);
  std::vector<double> samples;
  for (int s = 0; s < kSamples; ++s) {
    const double begin = ThreadSeconds();
    for (int i = 0; i < kCopiesPerSample; ++i) {
      std::memcpy(destination.data(), source.data(), kFramePixels * 4);
      benchmark::DoNotOptimize(destination.data());
      benchmark::ClobberMemory();
    }
    samples.push_back((ThreadSeconds() - begin) / kCopiesPerSample);
  }
  std::nth_element(samples.begin(), samples.begin() + kSamples / 2, samples.end());
  return samples[kSamples / 2];
}

// Put at the top of a benchmark function: measures the processor time of the
// benchmark's loop and, when it ends, a frame copy next to it, and reports
// each iteration as a multiple of that copy ("frame_copies") and the copy
// itself ("copy_us").
class FrameCopyRatio {
 public:
  explicit FrameCopyRatio(benchmark::State& state) : state_(state) {}
  FrameCopyRatio(const FrameCopyRatio&) = delete;
  FrameCopyRatio& operator=(const FrameCopyRatio&) = delete;
  ~FrameCopyRatio() {
    const double seconds = ThreadSeconds() - begin_;
    if (state_.iterations() == 0) return;
    const double copy = FrameCopySeconds();
    state_.counters["frame_copies"] = seconds / double(state_.iterations()) / copy;
    state_.counters["copy_us"] = copy * 1e6;
  }

 private:
  benchmark::State& state_;
  double begin_ = ThreadSeconds();
};

}  // namespace bench_support
