// The faster passes (flat lighting done where a pass may show it, records
// drawing would leave out not collected) against the plain ones that light
// every mesh whole and collect every record: random worlds with and without
// a mirror, with and without a depth buffer, must draw the same frames, also
// where clipping runs out of room.
#include <gtest/gtest.h>

#include <vector>

#include "engine3d/renderer.h"
#include "render_fixture.h"
#include "random_source.h"

namespace engine3d {
namespace {

using testing::Random;

// Boxes and tori around the camera (some crossing the frustum's planes, some
// behind the camera where only a mirror shows them, some with no spare room
// for clipping), lights of the three kinds, specular and double-sided
// Surfaces, and a textured mirror ahead when asked.
struct RandomWorld : testing::World {
  resources::Picture glass = testing::TexturePicture(
      [](uint32_t x, uint32_t y) { return ((x ^ y) & 16) ? 0x00202020u : 0x00383838u; });
  resources::Picture stripes = testing::TexturePicture(
      [](uint32_t x, uint32_t) { return (x & 8) ? 0x00C0A080u : 0x00406080u; });

  RandomWorld(uint32_t seed, bool with_mirror) : World(40) {
    Random random{seed};
    uint16_t surfaces[4];
    for (uint16_t& s : surfaces) {
      s = AddSurface("s", uint8_t(random.Next()), uint8_t(random.Next()), uint8_t(random.Next()));
      surface(s).specular = (random.Next() & 1) ? random.Between(0.2f, 1.0f) : 0.0f;
      surface(s).glossiness = random.Between(2.0f, 30.0f);
      surface(s).diffuse = random.Between(0.5f, 1.2f);
    }
    surface(surfaces[1]).double_sided = 1;
    surface(surfaces[2]).texture = &stripes;  // lit texture
    for (int i = 0; i < 9; ++i) {
      const Vector3 at{random.Between(-6, 6), random.Between(-4, 4), random.Between(-8, 14)};
      const uint16_t s = surfaces[random.Next() % 4];
      if (i % 3 == 2) {
        AddTorus(at, random.Between(0.8f, 2.5f), random.Between(0.2f, 0.7f), 24, 12, s);
      } else {
        AddBox(at, random.Between(0.4f, 2.5f), s, i % 3 == 1 ? 0 : 64);
      }
    }
    const uint32_t types[] = {kPointLight, kSpotLight, kDistantLight};
    for (int l = 0; l < 3; ++l) {
      SceneObject* light = AddLight(
          types[l], {random.Between(-6, 6), random.Between(-6, 6), random.Between(-4, 8)},
          random.Between(0.3f, 1.0f));
      SetRotation(light->world_rotation, random.Between(-40, 40), random.Between(-40, 40), 0);
      light->cone_angle.value.x = 50;
      light->edge_angle.value.x = 20;
    }
    scene.ambient_intensity = 0.2f;
    if (with_mirror) {
      const uint16_t glass_surface = AddSurface("$mirror", 255, 255, 255);
      surface(glass_surface).texture = &glass;
      surface(glass_surface).texture_size = {6, 4.4f, 1};
      surface(glass_surface).texture_axis_z = 1;
      AddMirror({random.Between(-1, 1), random.Between(-1, 1), 16}, 5.0f, 3.5f, glass_surface);
    }
  }
};

std::vector<uint32_t> Draw(uint32_t seed, bool mirror, uint32_t depth, bool plain,
                           bool single_pass) {
  RandomWorld world(seed, mirror);
  std::vector<uint32_t> frame(400 * 300, 0);
  auto renderer = world.MakeRenderer(frame.data(), depth);
  renderer->plain_passes = plain ? 1 : 0;
  if (single_pass) {
    CollectScenePass(*renderer, SortKey::kFarFirst);
    DrawSortedPass(*renderer, 1.0f);
  } else {
    RenderFrame(*renderer, 0.0f);
    RenderFrame(*renderer, 0.0f);  // a second frame over the first one's state
  }
  // The depth buffer too: what the mirror's pass leaves there is seen in
  // the frame only where the scene is drawn over the mirror.
  if (renderer->depth_buffer != nullptr) {
    frame.insert(frame.end(), renderer->depth_buffer, renderer->depth_buffer + 400 * 300);
  }
  return frame;
}

TEST(FasterPasses, DrawTheFramesOfThePlainOnes) {
  for (uint32_t seed = 1; seed <= 12; ++seed) {
    for (bool mirror : {false, true}) {
      for (uint32_t depth : {kDepthTested, kNoDepthBuffer}) {
        for (bool single_pass : {false, true}) {
          if (single_pass && (mirror || depth != kNoDepthBuffer)) continue;
          const std::vector<uint32_t> plain = Draw(seed, mirror, depth, true, single_pass);
          const std::vector<uint32_t> faster = Draw(seed, mirror, depth, false, single_pass);
          EXPECT_TRUE(plain == faster) << "seed " << seed << ", mirror " << mirror
                                          << ", depth " << depth << ", one pass " << single_pass;
          size_t drawn = 0;
          for (uint32_t p : plain) drawn += p != 0;
          EXPECT_GT(drawn, 1000u) << "seed " << seed;
        }
      }
    }
  }
}

// A pass collected by a Renderer that was given no SurfaceList lights and
// collects as before, without reading the list it does not have.
TEST(FasterPasses, CollectWithoutASurfaceList) {
  RandomWorld world(3, false);
  std::vector<uint32_t> frame(400 * 300, 0);
  auto renderer = CreateRenderer();
  RendererSetup setup;
  setup.frame_buffer = frame.data();
  setup.width = 400;
  setup.height = 300;
  setup.depth_mode = kNoDepthBuffer;
  Configure(*renderer, setup);
  SetScene(*renderer, world.scene);
  MakeSortBuffers(*renderer);
  CollectScenePass(*renderer, SortKey::kFarFirst);
  EXPECT_GT(renderer->sort_count, 0u);
}

}  // namespace
}  // namespace engine3d
