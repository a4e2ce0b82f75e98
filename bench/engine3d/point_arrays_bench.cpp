// The loops that run over every point of a mesh each frame: the transform
// into view space and the classification against a clipping plane.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/support/frame_copy.h"
#include "engine3d/array_ops.h"

namespace {

std::vector<engine3d::Point> Cloud(size_t count) {
  std::vector<engine3d::Point> points(count);
  for (size_t i = 0; i < count; ++i) {
    points[i] = {float(i % 97) - 48.0f, float(i % 89) - 44.0f, float(i % 83) + 10.0f, 0, 0};
  }
  return points;
}

void BM_TransformPoints(benchmark::State& state) {
  const size_t count = size_t(state.range(0));
  const auto source = Cloud(count);
  std::vector<engine3d::Point> destination(count);
  engine3d::Matrix4 m;
  engine3d::SetRotation(m, 12, 34, 56);
  // Moves the turned cloud 200 units along z before it is transformed.
  m.m[11] = 200;
  const bench_support::FrameCopyRatio ratio(state);
  for (auto _ : state) {
    engine3d::TransformPoints(m, source.data(), destination.data(), count);
    benchmark::DoNotOptimize(destination.data());
    benchmark::ClobberMemory();
  }
  // Counts points rather than bytes, so the report reads as points per second and the 1000 and
  // 20000 runs compare directly.
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(count));
}
BENCHMARK(BM_TransformPoints)->Arg(1000)->Arg(20000);

void BM_ClassifyPoints(benchmark::State& state) {
  const size_t count = size_t(state.range(0));
  auto points = Cloud(count);
  std::vector<float> distances(count);
  const engine3d::Plane plane{{0, 0, 40}, {0.3f, 0.1f, 0.95f}};
  const bench_support::FrameCopyRatio ratio(state);
  for (auto _ : state) {
    // The plane and the points do not change between iterations, so each pass repeats the same
    // work on the same input.
    engine3d::ClassifyPoints(plane, points.data(), distances.data(), count, 0x4);
    benchmark::DoNotOptimize(distances.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(count));
}
BENCHMARK(BM_ClassifyPoints)->Arg(1000)->Arg(20000);

}  // namespace
