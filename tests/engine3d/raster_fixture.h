// A 400 x 300 frame, depth buffer and 256 x 256 textures for drawing
// triangles in tests.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "engine3d/raster_target.h"
#include "engine3d/triangle_setup.h"

namespace engine3d::test {

constexpr int32_t kWidth = 400;
constexpr int32_t kHeight = 300;

struct RasterFixture {
  std::vector<uint32_t> frame = std::vector<uint32_t>(kWidth * kHeight, 0);
  std::vector<uint32_t> depth = std::vector<uint32_t>(kWidth * kHeight, 0);
  std::vector<uint32_t> texture = std::vector<uint32_t>(256 * 256, 0);
  std::vector<uint32_t> second_texture = std::vector<uint32_t>(256 * 256, 0);

  RasterFixture() { SetRasterTarget(kWidth, kHeight, 32); }

  uint32_t& Pixel(int x, int y) { return frame[y * kWidth + x]; }
  uint32_t& Depth(int x, int y) { return depth[y * kWidth + x]; }

  // A setup drawing into this fixture's buffers with the given flags.
  TriangleSetup Setup(uint32_t flags) {
    TriangleSetup setup;
    setup.flags = flags;
    setup.frame_buffer = frame.data();
    setup.depth_buffer = depth.data();
    setup.texture = texture.data();
    setup.second_texture = second_texture.data();
    return setup;
  }

  // Rows in which at least one pixel differs from `background`.
  std::vector<int> TouchedRows(uint32_t background = 0) {
    std::vector<int> rows;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        if (Pixel(x, y) != background) {
          rows.push_back(y);
          break;
        }
      }
    }
    return rows;
  }

  int CountTouched(uint32_t background = 0) {
    int count = 0;
    for (uint32_t p : frame) count += p != background;
    return count;
  }
};

// Sets the three vertices' y and x; the components are left at 0.
inline void Place(TriangleSetup& setup, std::initializer_list<std::pair<float, float>> yx) {
  int i = 0;
  for (auto [y, x] : yx) {
    setup.vertex[i].y = y;
    setup.vertex[i].x = x;
    ++i;
  }
}

// Sets component k of all three vertices.
inline void SetComponent(TriangleSetup& setup, int k, float a, float b, float c) {
  setup.vertex[0].component[k] = a;
  setup.vertex[1].component[k] = b;
  setup.vertex[2].component[k] = c;
}

}  // namespace engine3d::test
