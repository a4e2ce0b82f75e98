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

#include <cmath>

#include "engine3d/mesh_preparation.h"
#include "engine3d/raster_target.h"
#include "engine3d/renderer.h"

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

void Place(SceneObject& object, float x, float y, float z) {
  SetTranslation(object.world_matrix, x, y, z);
  object.world_rotation = Matrix4{};
  object.world_position = {x, y, z};
}

void Finish(SceneObject& mesh) {
  for (uint32_t i = 0; i < mesh.point_count; ++i) mesh.rest_points[i] = mesh.points[i];
  ComputeRadius(mesh);
  ComputeBoundingBox(mesh);
  ComputeNormals(mesh);
}

// The world: a camera at the origin looking along +z with the 400 x 300
// frustum, a point and a distant light, a torus of rings x sides quads at
// z = 6 and, if asked, a mirror of 8 x 6 at z = 10 behind it.
struct World {
  Scene scene;
  SceneObject* torus = nullptr;

  World(const resources::Picture& skin_picture, const resources::Picture* glass_picture) {
    CreateScene(scene, 8, nullptr);
    SceneObject* camera = AddObject(scene, "kamer001", kCamera);
    Place(*camera, 0, 0, 0);
    scene.camera = camera;
    scene.focal_length = 400;
    ClipPlaneList& planes = *scene.clip_planes;
    const float ax = std::atan(200.0f / 400.0f), ay = std::atan(150.0f / 400.0f);
    planes.count = 5;
    planes.planes[0] = {{0, 0, 0.000001f}, {0, 0, 1}};
    planes.planes[1] = {{0, 0, 0}, {std::cos(ax), 0, std::sin(ax)}};
    planes.planes[2] = {{0, 0, 0}, {-std::cos(ax), 0, std::sin(ax)}};
    planes.planes[3] = {{0, 0, 0}, {0, std::cos(ay), std::sin(ay)}};
    planes.planes[4] = {{0, 0, 0}, {0, -std::cos(ay), std::sin(ay)}};

    Surface* skin = AddSurface(*scene.surfaces, "skin");
    skin->colour = {0, 255, 255, 255};
    skin->texture = &skin_picture;
    skin->texture_size = {2, 2, 2};
    skin->texture_axis_z = 1;
    skin->diffuse = 1.0f;
    skin->specular = 0.5f;
    skin->glossiness = 16;
    AddTorus(50, 50, 1.5f, 0.6f, 0);
    if (glass_picture) {
      Surface* glass = AddSurface(*scene.surfaces, "$mirror");
      glass->colour = {0, 255, 255, 255};
      glass->texture = glass_picture;
      glass->texture_size = {8, 6, 1};
      glass->texture_axis_z = 1;
      SceneObject* mirror = AddObject(scene, "mirror", kMesh);
      ReservePoints(*mirror, 4 + 64);
      ReservePolygons(*mirror, 2 + 64);
      const float corners[4][2] = {{-4, -3}, {4, -3}, {-4, 3}, {4, 3}};
      for (uint32_t i = 0; i < 4; ++i) {
        mirror->points[i] = {corners[i][0], corners[i][1], 0, 0, 1};
      }
      mirror->point_count = 4;
      mirror->polygons[0] = {{0, 3, 1}, 0, 1};  // facing the camera
      mirror->polygons[1] = {{0, 2, 3}, 0, 1};
      mirror->polygon_count = 2;
      Finish(*mirror);
      Place(*mirror, 0, 0, 10);
      mirror->mirror = 1;
    }
    SceneObject* point = AddObject(scene, "point", kLight);
    Place(*point, -3, -4, 0);
    point->light_type = kPointLight;
    point->intensity.value.x = 1.0f;
    point->light_colour = {0, 255, 255, 255};
    SceneObject* distant = AddObject(scene, "distant", kLight);
    Place(*distant, 0, 0, 0);
    distant->light_type = kDistantLight;
    distant->intensity.value.x = 0.5f;
    distant->light_colour = {0, 255, 240, 220};
    scene.ambient_intensity = 0.2f;
  }

  void AddTorus(uint32_t rings, uint32_t sides, float major, float minor, uint16_t surface) {
    torus = AddObject(scene, "torus", kMesh);
    ReservePoints(*torus, rings * sides + 4000);
    ReservePolygons(*torus, rings * sides * 2 + 2000);
    for (uint32_t r = 0; r < rings; ++r) {
      const float a = 6.2831853f * float(r) / float(rings);
      for (uint32_t s = 0; s < sides; ++s) {
        const float b = 6.2831853f * float(s) / float(sides);
        const float d = major + minor * std::cos(b);
        torus->points[r * sides + s] = {d * std::cos(a), d * std::sin(a), minor * std::sin(b), 0,
                                        surface};
      }
    }
    torus->point_count = rings * sides;
    for (uint32_t r = 0; r < rings; ++r) {
      for (uint32_t s = 0; s < sides; ++s) {
        const uint32_t r1 = (r + 1) % rings, s1 = (s + 1) % sides;
        const uint32_t a = r * sides + s, b = r1 * sides + s, c = r1 * sides + s1,
                       d = r * sides + s1;
        torus->polygons[torus->polygon_count++] = {{a, b, c}, 0, surface};  // outwards
        torus->polygons[torus->polygon_count++] = {{a, c, d}, 0, surface};
      }
    }
    Finish(*torus);
  }
};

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
  const bool with_mirror = state.range(0) != 0;
  const uint32_t smooth = uint32_t(state.range(1));
  const resources::Picture skin = Checker(), glass = Checker();
  World world(skin, with_mirror ? &glass : nullptr);
  SceneObject* torus = world.torus;
  std::vector<uint32_t> frame(400 * 300);
  SetRasterTarget(400, 300, 32);
  auto renderer = CreateRenderer();
  RendererSetup setup;
  setup.frame_buffer = frame.data();
  setup.width = 400;
  setup.height = 300;
  setup.depth_mode = kDepthTested;
  setup.shading_mode = kShadingLit;
  setup.smooth = smooth;
  Configure(*renderer, setup);
  SetScene(*renderer, world.scene);
  SetSurfaces(*renderer, *world.scene.surfaces);
  MakeSortBuffers(*renderer);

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
