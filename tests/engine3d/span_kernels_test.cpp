// The vector kernels of the busiest fillers and the vector edge and span
// set-up of the rasteriser against the plain loops that define their
// arithmetic: the same triangles over the same frame, depth buffer and
// textures must give the same bits.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine3d/span_fillers.h"
#include "raster_fixture.h"
#include "random_source.h"

namespace engine3d {
namespace {

using testing::Random;

// Frame and depth after drawing 200 random triangles of the flags with the
// chosen kernels.
std::pair<std::vector<uint32_t>, std::vector<uint32_t>> Draw(uint32_t flags, bool vector) {
  test::RasterFixture f;
  Random random{flags * 7919u};
  for (uint32_t& p : f.frame) p = random.Next();
  for (uint32_t& d : f.depth) d = random.Next();  // a quarter of the tests pass
  for (uint32_t& t : f.texture) t = random.Next();
  for (uint32_t& t : f.second_texture) t = random.Next();

  raster_vector_kernels = vector;
  for (int i = 0; i < 220; ++i) {
    // The last triangles are slivers and huge spans whose start values and
    // steps leave the 16.16 range or are not numbers at all.
    const bool extreme = i >= 200;
    TriangleSetup setup = f.Setup(flags);
    setup.colour = random.Next();
    setup.second_colour = random.Next() & 0x00FFFFFF;
    for (auto& vertex : setup.vertex) {
      vertex.y = random.Between(-20, 320);
      vertex.x = random.Between(-20, 420);
      // Whole and half pixels: row and column choices that are ties.
      if (i >= 180 && !extreme) {
        vertex.y = std::round(vertex.y * 2.0f) * 0.5f;
        vertex.x = std::round(vertex.x * 2.0f) * 0.5f;
      }
      for (float& c : vertex.component) c = random.Between(-600, 600);
      if (extreme) {
        vertex.x = random.Between(-1e6f, 1e6f);
        for (float& c : vertex.component) c = random.Between(-3e8f, 3e8f);
        // Opposite near-largest values overflow the difference to infinity,
        // and an infinite step times a zero prestep is not a number.
        if (i % 2 == 0) vertex.component[0] = (random.Next() & 1) ? 3e38f : -3e38f;
      }
      // D follows u, v (or red, green, blue for the smooth fillers).
      const int depth_index = (flags & kRasterShade) ? 3 : 2;
      if (flags & kRasterDepth) vertex.component[depth_index] = random.Between(1.5f, 3.0f);
      // Tiny D of either sign: infinite reciprocals, whose steps are not numbers.
      if (extreme && (flags & kRasterDepth) && i % 2 == 1) {
        vertex.component[depth_index] = (random.Next() & 1) ? 1e-39f : -1e-39f;
      }
    }
    // A vertex far above the frame: the rows above it are jumped by a
    // multiplication, not stepped.
    if (extreme && i % 3 == 0) setup.vertex[0].y = random.Between(-4e6f, -1e5f);
    RasteriseTriangle(setup);
  }
  raster_vector_kernels = true;
  return {f.frame, f.depth};
}

TEST(SpanKernels, VectorAndPlainFillersGiveTheSameBits) {
  for (uint32_t flags : {0x102u, 0x6u, 0xEu, 0x101u, 0x109u, 0x21u, 0x41u, 0x49u, 0x349u, 0x81u,
                         0x1u, 0x9u, 0x309u, 0xAu, 0x30Au, 0x2008u, 0x25u}) {
    const auto plain = Draw(flags, false);
    const auto vector = Draw(flags, true);
    EXPECT_TRUE(plain.first == vector.first) << std::hex << "frame, flags 0x" << flags;
    EXPECT_TRUE(plain.second == vector.second) << std::hex << "depth, flags 0x" << flags;
  }
}

}  // namespace
}  // namespace engine3d
