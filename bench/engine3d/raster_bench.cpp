// Fill rate of each span filler of the triangle rasteriser. One iteration
// fills the whole 400 x 300 frame once, either with two large triangles or
// with 2400 small ones (10 x 10 pixel cells cut in two); "x_copy" is its
// processor time as a multiple of a plain copy of the frame (memcpy of
// 480000 bytes) timed the same way in the same run, so the ratio holds on a
// busy machine. The
// depth-tested fillers draw each frame nearer than the last, so their test
// passes everywhere; the flare blitter and the line drawer close the list.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <vector>

#include "engine3d/aa_line.h"
#include "engine3d/flare_blit.h"
#include "engine3d/raster_target.h"
#include "engine3d/span_fillers.h"
#include "engine3d/triangle_setup.h"

namespace {

using engine3d::TriangleSetup;

constexpr int kWidth = 400, kHeight = 300;
constexpr int kCell = 10;

// Processor time of this process in nanoseconds (a busy machine stretches
// wall time but not this).
double Now() { return double(std::clock()) * (1e9 / CLOCKS_PER_SEC); }

// Nanoseconds of one plain copy of the frame, best of several rounds.
double CopyNanoseconds() {
  static const double nanoseconds = [] {
    std::vector<uint8_t> from(kWidth * kHeight * 4, 1), to(kWidth * kHeight * 4);
    double best = 1e30;
    for (int round = 0; round < 10; ++round) {
      const double start = Now();
      for (int i = 0; i < 2000; ++i) {
        std::memcpy(to.data(), from.data(), to.size());
        benchmark::ClobberMemory();
      }
      best = std::min(best, (Now() - start) / 2000);
    }
    return best;
  }();
  return nanoseconds;
}

// Times `draw` alone (set-up between frames excluded) and reports the
// iteration time and its ratio to a frame copy.
template <class Prepare, class Draw>
void RunFrames(benchmark::State& state, Prepare prepare, Draw draw) {
  const double copy = CopyNanoseconds();
  double total = 0;
  for (auto _ : state) {
    prepare();
    const double start = Now();
    draw();
    benchmark::ClobberMemory();
    const double elapsed = Now() - start;
    total += elapsed;
    state.SetIterationTime(elapsed * 1e-9);
  }
  state.counters["x_copy"] = total / double(state.iterations()) / copy;
  state.SetItemsProcessed(int64_t(state.iterations()) * kWidth * kHeight);
}

struct Buffers {
  std::vector<uint32_t> frame = std::vector<uint32_t>(kWidth * kHeight, 0x00102030);
  std::vector<uint32_t> depth = std::vector<uint32_t>(kWidth * kHeight, 0);
  std::vector<uint32_t> texture = std::vector<uint32_t>(256 * 256);
  std::vector<uint32_t> second_texture = std::vector<uint32_t>(256 * 256);
  std::vector<uint8_t> indices = std::vector<uint8_t>(256 * 256);
  std::vector<uint32_t> palette = std::vector<uint32_t>(256 * 256);
  Buffers() {
    engine3d::SetRasterTarget(kWidth, kHeight, 32);
    for (uint32_t i = 0; i < texture.size(); ++i) {
      texture[i] = i * 2654435761u & 0x00FFFFFF;
      second_texture[i] = i * 40503u & 0x003F3F3F;
      indices[i] = uint8_t(i * 7);
      palette[i] = i * 2246822519u & 0x00FFFFFF;
    }
  }
};

// Components of one corner: u, v in texels (a texture repeated across the
// frame), then the rest of what the flags ask for.
void FillComponents(engine3d::TriangleVertex& vertex, uint32_t flags, float depth) {
  float* c = vertex.component;
  int k = 0;
  if (flags == 0x1002) {
    c[0] = vertex.x * 0.5f;
    c[1] = vertex.y * 0.5f;
    return;
  }
  if (flags & engine3d::kRasterTexture) {
    c[k++] = vertex.x * 1.3f;
    c[k++] = vertex.y * 0.9f;
  }
  if (flags & engine3d::kRasterSecondTexture) {
    c[k++] = vertex.y * 0.7f;
    c[k++] = vertex.x * 1.1f;
  }
  if (flags & engine3d::kRasterShade) {
    const int count = (flags & engine3d::kRasterFill) ? 3 : 1;
    for (int i = 0; i < count; ++i) c[k++] = std::fmod(vertex.x * (i + 1) + vertex.y, 255.0f);
  }
  if (flags & engine3d::kRasterDepth) c[k++] = depth + vertex.x * 0.01f;
}

void AddTriangle(std::vector<TriangleSetup>& list, const TriangleSetup& base,
                 float y0, float x0, float y1, float x1, float y2, float x2) {
  TriangleSetup setup = base;
  setup.vertex[0].y = y0, setup.vertex[0].x = x0;
  setup.vertex[1].y = y1, setup.vertex[1].x = x1;
  setup.vertex[2].y = y2, setup.vertex[2].x = x2;
  list.push_back(setup);
}

// The frame covered by two triangles (large) or by 10 x 10 cells (small).
std::vector<TriangleSetup> Cover(const TriangleSetup& base, bool small) {
  std::vector<TriangleSetup> list;
  const float h = kHeight, w = kWidth;
  if (!small) {
    AddTriangle(list, base, 0, 0, 0, w, h, 0);
    AddTriangle(list, base, 0, w, h, w, h, 0);
    return list;
  }
  for (int y = 0; y < kHeight; y += kCell) {
    for (int x = 0; x < kWidth; x += kCell) {
      const float fy = float(y), fx = float(x), c = kCell;
      AddTriangle(list, base, fy, fx, fy, fx + c, fy + c, fx);
      AddTriangle(list, base, fy, fx + c, fy + c, fx + c, fy + c, fx);
    }
  }
  return list;
}

void BM_PlainCopy(benchmark::State& state) {
  std::vector<uint8_t> from(kWidth * kHeight * 4, 1), to(kWidth * kHeight * 4);
  RunFrames(state, [] {}, [&] { std::memcpy(to.data(), from.data(), to.size()); });
}
BENCHMARK(BM_PlainCopy)->UseManualTime();

void BM_Filler(benchmark::State& state) {
  const uint32_t flags = uint32_t(state.range(0));
  const uint32_t bits = uint32_t(state.range(1));
  const bool small = state.range(2) != 0;
  engine3d::raster_vector_kernels = state.range(3) != 0;
  Buffers buffers;
  TriangleSetup base;
  base.flags = flags;
  base.texture_bits_per_pixel = bits;
  base.colour = 0x00C08040;
  base.second_colour = 0x00102030;
  base.frame_buffer = buffers.frame.data();
  base.depth_buffer = buffers.depth.data();
  base.texture = bits == 8 ? static_cast<const void*>(buffers.indices.data())
                           : static_cast<const void*>(buffers.texture.data());
  base.second_texture = buffers.second_texture.data();
  base.palette = buffers.palette.data();
  base.texture_width = 256;
  base.texture_height = 256;
  const std::vector<TriangleSetup> cover = Cover(base, small);
  std::vector<TriangleSetup> frame_list;
  float depth = 20000.0f;
  RunFrames(
      state,
      [&] {
        // Each frame nearer than the last (the rasteriser rewrites the
        // depth component, so the list is refilled from the cover).
        depth *= 0.999f;
        if (depth < 2.0f) depth = 20000.0f, std::fill(buffers.depth.begin(), buffers.depth.end(), 0);
        frame_list = cover;
        for (TriangleSetup& setup : frame_list) {
          for (auto& vertex : setup.vertex) FillComponents(vertex, flags, depth);
        }
      },
      [&] {
        for (TriangleSetup& setup : frame_list) engine3d::RasteriseTriangle(setup);
      });
  engine3d::raster_vector_kernels = true;
}

// flags, texture bits, small triangles, vector kernels (the fillers that
// have them run with and without).
void FillerArguments(benchmark::internal::Benchmark* b) {
  b->ArgNames({"flags", "bits", "small", "vector"});
  const int64_t with_kernels[] = {0x102, 0x6, 0xE, 0x101, 0x109, 0x81, 0x21, 0x41, 0x49, 0x349};
  const int64_t fillers[][2] = {
      {0x2, 32},   {0x102, 32}, {0xA, 32},   {0x10A, 32}, {0x30A, 32}, {0x6, 32},
      {0x106, 32}, {0xE, 32},   {0x1, 32},   {0x1, 8},    {0x5, 8},    {0x9, 32},
      {0x9, 8},    {0x19, 8},   {0x309, 32}, {0x101, 32}, {0x109, 32}, {0x81, 32},
      {0x21, 32},  {0x25, 32},  {0x41, 32},  {0x49, 32},  {0x349, 32}, {0x2008, 32},
      {0x1002, 32},
  };
  for (const auto& f : fillers) {
    const bool has_kernel =
        std::find(std::begin(with_kernels), std::end(with_kernels), f[0]) != std::end(with_kernels);
    for (int small = 0; small < 2; ++small) {
      if (has_kernel) b->Args({f[0], f[1], small, 0});
      b->Args({f[0], f[1], small, 1});
    }
  }
}
BENCHMARK(BM_Filler)->Apply(FillerArguments)->UseManualTime();

// A 256 x 256 flare scaled to 300 x 300 in the middle of the frame.
void BM_Flare(benchmark::State& state) {
  Buffers buffers;
  RunFrames(state, [] {}, [&] {
    engine3d::DrawFlare(200, 150, 300, 300, 256, 256, buffers.texture.data(),
                        buffers.frame.data(), 0x00FFC080, kWidth, kHeight);
  });
}
BENCHMARK(BM_Flare)->UseManualTime();

// 300 lines of about 200 pixels in all directions.
void BM_Lines(benchmark::State& state) {
  Buffers buffers;
  resources::Picture picture;
  picture.pixels = reinterpret_cast<uint8_t*>(buffers.frame.data());
  picture.width = kWidth;
  picture.height = kHeight;
  picture.bits_per_pixel = 32;
  RunFrames(state, [] {}, [&] {
    for (int i = 0; i < 300; ++i) {
      const double angle = i * 0.0209;
      engine3d::LineRecord line;
      line.x0 = 200, line.y0 = 150;
      line.x1 = 200 + 140 * std::cos(angle), line.y1 = 150 + 140 * std::sin(angle);
      line.colour = 0x00204080, line.red = 0x20, line.green = 0x40, line.blue = 0x80;
      engine3d::DrawLine(line, picture);
    }
  });
}
BENCHMARK(BM_Lines)->UseManualTime();

}  // namespace
