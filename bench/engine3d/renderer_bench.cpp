// Whole frames of the renderer on a built world of about 5000 triangles (a
// lit, textured torus turning in front of the camera), with a depth buffer,
// with and without a mirror behind it; and the radix sort per 1000 records.
// "x_copy" is the mean time per frame (or per sort) as a multiple of a plain
// copy of the 400 x 300 frame measured the same way in the same process;
// "median_x_copy" is the median frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <cstring>
#include <random>
#include <vector>

#include "engine3d/raster_target.h"
#include "engine3d/renderer.h"
#include "tests/engine3d/render_fixture.h"

namespace {

using namespace engine3d;
// Processor time of this thread, so that the ratios hold on a busy machine.
struct Clock {
  static double now() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
  }
};

double Seconds(double d) { return d; }

// Seconds of one plain copy of the frame, best of several rounds.
double CopySeconds() {
  static const double seconds = [] {
    std::vector<uint32_t> from(400 * 300, 1), to(400 * 300);
    double best = 1e30;
    for (int round = 0; round < 10; ++round) {
      const auto start = Clock::now();
      for (int i = 0; i < 1000; ++i) {
        std::memcpy(to.data(), from.data(), to.size() * 4);
        benchmark::ClobberMemory();
      }
      best = std::min(best, Seconds(Clock::now() - start) / 1000);
    }
    return best;
  }();
  return seconds;
}

resources::Picture Checker() {
  resources::Picture picture;
  picture.owned_pixels = std::make_unique<uint8_t[]>(256 * 256 * 4);
  picture.pixels = picture.owned_pixels.get();
  picture.width = picture.height = 256;
  picture.bits_per_pixel = 32;
  for (uint32_t y = 0; y < 256; ++y) {
    for (uint32_t x = 0; x < 256; ++x) {
      picture.Pixels32()[y * 256 + x] = ((x ^ y) & 32) ? 0x00E0C080 : 0x00406080;
    }
  }
  return picture;
}

void BM_RenderFrame(benchmark::State& state) {
  const bool mirror = state.range(0) != 0;
  const uint32_t smooth = uint32_t(state.range(1));
  testing::World world;
  resources::Picture checker = Checker();
  const uint16_t skin = world.AddSurface("skin", 255, 255, 255);
  world.surface(skin).texture = &checker;
  world.surface(skin).texture_size = {2, 2, 2};
  world.surface(skin).specular = 0.5f;
  world.surface(skin).glossiness = 16;
  SceneObject* torus = world.AddTorus({0, 0, 6}, 1.5f, 0.6f, 50, 50, skin);
  if (mirror) {
    resources::Picture* glass = &world.scene.surfaces->pictures[0];
    *glass = Checker();
    const uint16_t s = world.AddSurface("$mirror", 255, 255, 255);
    world.surface(s).texture = glass;
    world.surface(s).texture_size = {8, 6, 1};
    world.AddMirror({0, 0, 10}, 4, 3, s);
  }
  world.AddLight(kPointLight, {-3, -4, 0}, 1.0f);
  world.AddLight(kDistantLight, {0, 0, 0}, 0.5f);
  world.scene.ambient_intensity = 0.2f;
  std::vector<uint32_t> frame(400 * 300);
  SetRasterTarget(400, 300, 32);
  auto renderer = world.MakeRenderer(frame.data(), kDepthTested, kShadingLit, smooth);

  const double copy = CopySeconds();
  std::vector<double> frames;
  float angle = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    std::fill(frame.begin(), frame.end(), 0u);
    SetRotation(torus->world_matrix, angle, angle * 0.7f, 0);
    torus->world_rotation = torus->world_matrix;
    torus->world_matrix.m[11] = 6;
    RenderFrame(*renderer, 0);
    benchmark::ClobberMemory();
    frames.push_back(Seconds(Clock::now() - start));
    angle += 3;
  }
  std::sort(frames.begin(), frames.end());
  double total = 0;
  for (double f : frames) total += f;
  state.counters["x_copy"] = total / double(frames.size()) / copy;
  state.counters["median_x_copy"] = frames[frames.size() / 2] / copy;
  state.counters["triangles"] = double(torus->polygon_count);
}
BENCHMARK(BM_RenderFrame)
    ->ArgNames({"mirror", "smooth"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Unit(benchmark::kMicrosecond);

void BM_RadixSort1000(benchmark::State& state) {
  std::mt19937 random(3);
  std::vector<SortRecord> source(1000), a(1000), b(1000);
  for (auto& r : source) r.key = int32_t(random() % 20000000);
  const double copy = CopySeconds();
  double total = 0;
  for (auto _ : state) {
    a = source;
    const auto start = Clock::now();
    RadixSort(a.data(), b.data(), 1000);
    benchmark::ClobberMemory();
    total += Seconds(Clock::now() - start);
  }
  state.counters["x_copy"] = total / double(state.iterations()) / copy;
}
BENCHMARK(BM_RadixSort1000);

}  // namespace
