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

#include "engine3d/mesh_preparation.h"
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

// The world: a camera at the origin looking along +z with the 400 x 300
// frustum, a point and a distant light, a torus of rings x sides quads turned
// at z = 6 and, if asked, a mirror of 8 x 6 at z = 10 behind it.
struct BenchWorld {
  testing::World world{8};
  SceneObject* torus = nullptr;

  BenchWorld(const resources::Picture& skin_picture, const resources::Picture* glass_picture) {
    const uint16_t skin_index = world.AddSurface("skin", 255, 255, 255);
    Surface& skin = world.surface(skin_index);
    skin.texture = &skin_picture;
    skin.texture_size = {2, 2, 2};
    skin.texture_axis_z = 1;
    skin.specular = 0.5f;
    skin.glossiness = 16;
    // Left at the origin: the frame loop moves it to z = 6 with its matrix.
    torus = world.AddTorus({0, 0, 0}, 1.5f, 0.6f, 50, 50, skin_index);
    if (glass_picture) {
      const uint16_t glass_index = world.AddSurface("$mirror", 255, 255, 255);
      Surface& glass = world.surface(glass_index);
      glass.texture = glass_picture;
      glass.texture_size = {8, 6, 1};
      glass.texture_axis_z = 1;
      glass.diffuse = 0.0f;  // the glass takes no diffuse light
      world.AddMirror({0, 0, 10}, 4, 3, glass_index);
    }
    world.AddLight(kPointLight, {-3, -4, 0}, 1.0f);
    SceneObject* distant = world.AddLight(kDistantLight, {0, 0, 0}, 0.5f);
    distant->light_colour = {0, 255, 240, 220};
    world.scene.ambient_intensity = 0.2f;
  }
};

resources::Picture Checker() {
  return testing::TexturePicture(
      [](uint32_t x, uint32_t y) { return ((x ^ y) & 32) ? 0x00E0C080u : 0x00406080u; });
}

void BM_RenderFrame(benchmark::State& state) {
  const bool with_mirror = state.range(0) != 0;
  const uint32_t smooth = uint32_t(state.range(1));
  const resources::Picture skin = Checker(), glass = Checker();
  BenchWorld bench(skin, with_mirror ? &glass : nullptr);
  SceneObject* torus = bench.torus;
  std::vector<uint32_t> frame(400 * 300);
  SetRasterTarget(400, 300, 32);
  auto renderer = bench.world.MakeRenderer(frame.data(), kDepthTested, kShadingLit, smooth);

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
