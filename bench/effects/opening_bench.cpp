// Per-frame cost of the opening part's pieces, each also given as a ratio to
// a plain copy of the 400 x 300 frame measured right after it (the
// "frame_copies" column).
#include <benchmark/benchmark.h>

#include <cmath>
#include <ctime>
#include <cstring>
#include <vector>

#include "bench/support/frame_copy.h"
#include "effects/block_mapper_paths.h"
#include "effects/map_grid.h"
#include "effects/opening_part.h"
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
  const bench_support::FrameCopyRatio ratio(state);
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
  const bench_support::FrameCopyRatio ratio(state);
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
  const bench_support::FrameCopyRatio ratio(state);
  for (auto _ : state) {
    Mapper(grid, texture.data(), frame.data());
    benchmark::DoNotOptimize(frame.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_BlockMapper<effects::BlockMapper>)->Name("BM_BlockMapper");
BENCHMARK(BM_BlockMapper<effects::detail::BlockMapperPlain>)->Name("BM_BlockMapperPlain");

// A whole opening frame of each view, with the start picture fading and a
// flash: the grid, the mapper, the clearing and the 2D routines together.
void BM_OpeningFrame(benchmark::State& state) {
  const auto view = state.range(0) == 0 ? effects::OpeningView::kPlane : effects::OpeningView::kTube;
  std::vector<uint32_t> floor = PatternTexture();
  std::vector<uint32_t> start(kFramePixels, 0x00806040);
  std::vector<uint32_t> frame(kFramePixels);
  effects::OpeningPictures pictures;
  auto describe = [](resources::Picture& p, std::vector<uint32_t>& pixels, int w, int h) {
    p.pixels = reinterpret_cast<uint8_t*>(pixels.data());
    p.width = w;
    p.height = h;
    p.bits_per_pixel = 32;
  };
  describe(pictures.first_floor_map, floor, 256, 256);
  describe(pictures.start_picture, start, 400, 300);
  resources::Picture frame_picture;
  describe(frame_picture, frame, 400, 300);

  effects::OpeningState opening;
  opening.view = view;
  int64_t n = 0;
  const bench_support::FrameCopyRatio ratio(state);
  for (auto _ : state) {
    const float t = 1000.0f + float(n++ % 100);
    effects::DrawOpeningFrame(frame_picture, opening, {128, 40}, t, pictures);
    benchmark::DoNotOptimize(frame.data());
    benchmark::ClobberMemory();
  }
  state.SetLabel(view == effects::OpeningView::kPlane ? "plane" : "tube");
}
BENCHMARK(BM_OpeningFrame)->Arg(0)->Arg(1);

}  // namespace
