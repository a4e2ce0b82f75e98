// Per-frame cost of the opening part's pieces. Each is reported next to a
// plain copy of the 400 x 300 frame: compare the times to get the ratio.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "effects/block_mapper_paths.h"
#include "effects/map_grid.h"
#include "effects/ray_grids.h"

namespace {

constexpr int kFramePixels = 400 * 300;

std::vector<uint32_t> PatternTexture() {
  std::vector<uint32_t> texture(256 * 256);
  for (int i = 0; i < 256 * 256; ++i) texture[i] = uint32_t(i * 2654435761u) & 0x00FFFFFF;
  return texture;
}

void BM_FrameCopy(benchmark::State& state) {
  std::vector<uint32_t> source(kFramePixels, 0x00123456), destination(kFramePixels);
  for (auto _ : state) {
    std::memcpy(destination.data(), source.data(), kFramePixels * 4);
    benchmark::DoNotOptimize(destination.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FrameCopy);

// Demo times spread over the part so that the camera and angles move.
float DemoTime(int64_t frame) { return float(frame % 2000); }

void BM_PlaneGrid(benchmark::State& state) {
  effects::MapGrid grid;
  int64_t frame = 0;
  for (auto _ : state) {
    const float t = DemoTime(frame++);
    effects::PlaneGrid(grid, t, -10, 20 * t, 0, 0, 140 * std::sin(0.01f * t), 360, 10);
    benchmark::DoNotOptimize(grid.records);
  }
}
BENCHMARK(BM_PlaneGrid);

void BM_TubeGrid(benchmark::State& state) {
  effects::MapGrid grid;
  int64_t frame = 0;
  for (auto _ : state) {
    const float t = DemoTime(frame++);
    effects::TubeGrid(grid, 0, 0, 110 * t, 0.2f + 10 * std::sin(0.01f * t), 0.4f,
                      140 * std::sin(0.01f * t), 20000 - 10 * t,
                      t * std::sin(0.001f * t) * 0.00001f);
    benchmark::DoNotOptimize(grid.records);
  }
}
BENCHMARK(BM_TubeGrid);

// The mapper over a tube view early in the part (no white blocks to skip).
template <void (*Mapper)(const effects::MapGrid&, const uint32_t*, uint32_t*)>
void BM_BlockMapper(benchmark::State& state) {
  effects::MapGrid grid;
  effects::TubeGrid(grid, 0, 0, 11000, 8, 0.4f, 120, 19000, 0.0005f);
  const auto texture = PatternTexture();
  std::vector<uint32_t> frame(kFramePixels);
  for (auto _ : state) {
    Mapper(grid, texture.data(), frame.data());
    benchmark::DoNotOptimize(frame.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_BlockMapper<effects::BlockMapper>)->Name("BM_BlockMapper");
BENCHMARK(BM_BlockMapper<effects::detail::BlockMapperPlain>)->Name("BM_BlockMapperPlain");

}  // namespace
