// The render pipeline on small worlds built in code: a frame with and without
// depth buffer, a mirror frame, the creation checks and the cases that must
// draw nothing rather than reach a pixel out of bounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine3d/raster_target.h"
#include "platform/png_writer.h"
#include "render_fixture.h"

namespace engine3d {
namespace {

using testing::World;

constexpr uint32_t kBackground = 0x00102030;

struct Frame {
  std::vector<uint32_t> pixels = std::vector<uint32_t>(400 * 300, kBackground);
  uint32_t* data() { return pixels.data(); }
  uint32_t at(int x, int y) const { return pixels[size_t(y) * 400 + size_t(x)]; }
  size_t Changed() const {
    return size_t(std::count_if(pixels.begin(), pixels.end(),
                                [](uint32_t p) { return p != kBackground; }));
  }
  // Kept beside the test program so a person can look at what was drawn.
  void Save(const std::string& name) const {
    platform::WritePng(name + ".png", reinterpret_cast<const uint8_t*>(pixels.data()), 400, 300,
                       1600, 32);
  }
};

// Two boxes, a torus, a point light and a little ambient light.
struct LitWorld : World {
  uint16_t red, green, blue;
  SceneObject *near_box, *far_box, *torus;
  LitWorld() {
    red = AddSurface("red", 230, 60, 40);
    green = AddSurface("green", 60, 220, 80);
    blue = AddSurface("blue", 70, 90, 240);
    surface(red).specular = 0.6f;
    surface(red).glossiness = 20.0f;
    near_box = AddBox({-1.2f, 0.2f, 6}, 1.0f, red);
    far_box = AddBox({1.5f, -0.5f, 9}, 1.5f, green);
    torus = AddTorus({0.5f, 0.8f, 7}, 1.6f, 0.45f, 40, 20, blue);
    AddLight(kPointLight, {-4, -5, 0}, 1.0f);
    scene.ambient_intensity = 0.25f;
  }
};

TEST(RenderFrame, DrawsALitSceneWithDepthBuffer) {
  LitWorld world;
  Frame frame;
  auto renderer = world.MakeRenderer(frame.data(), kDepthTested);
  RenderFrame(*renderer, 0.0f);
  frame.Save("render_depth");
  EXPECT_GT(frame.Changed(), 20000u);
  // The near box sits in front of the torus where they overlap: its red wins.
  const uint32_t centre_of_near_box = frame.at(int(200 - 1.2f * 400 / 6), int(150 + 0.2f * 400 / 6));
  EXPECT_GT((centre_of_near_box >> 16) & 0xFF, (centre_of_near_box & 0xFF)) << std::hex
                                                                             << centre_of_near_box;
  // Row 0 and the last column are never drawn.
  for (int x = 0; x < 400; ++x) EXPECT_EQ(frame.at(x, 0), kBackground);
  for (int y = 0; y < 300; ++y) EXPECT_EQ(frame.at(399, y), kBackground);
}

TEST(RenderFrame, SmoothAndUnlitModesDrawToo) {
  for (uint32_t shading : {0u, 1u, 3u}) {
    for (uint32_t smooth : {0u, 1u}) {
      LitWorld world;
      Frame frame;
      auto renderer = world.MakeRenderer(frame.data(), kNoDepthBuffer, shading, smooth);
      RenderFrame(*renderer, 0.0f);
      EXPECT_GT(frame.Changed(), 20000u) << shading << " " << smooth;
      if (shading == 1 && smooth == 1) frame.Save("render_smooth");
    }
  }
}

// A 256 x 256 picture of one colour with a faint grid.
resources::Picture Texture(uint32_t colour, uint32_t grid) {
  resources::Picture picture;
  picture.owned_pixels = std::make_unique<uint8_t[]>(256 * 256 * 4);
  picture.pixels = picture.owned_pixels.get();
  picture.width = picture.height = 256;
  picture.bits_per_pixel = 32;
  for (uint32_t y = 0; y < 256; ++y) {
    for (uint32_t x = 0; x < 256; ++x) {
      picture.Pixels32()[y * 256 + x] = (x % 32 == 0 || y % 32 == 0) ? grid : colour;
    }
  }
  return picture;
}

// A textured mirror at z = 10 with a box in front of it and one behind the
// camera that only the mirror shows.
struct MirrorWorld : World {
  resources::Picture glass = Texture(0x00181818, 0x00303030);
  SceneObject* mirror;
  SceneObject* behind;
  MirrorWorld() {
    const uint16_t red = AddSurface("red", 230, 60, 40);
    const uint16_t green = AddSurface("green", 60, 220, 80);
    const uint16_t glass_surface = AddSurface("$mirror", 255, 255, 255);
    surface(glass_surface).texture = &glass;
    surface(glass_surface).texture_size = {6, 4.4f, 1};
    surface(glass_surface).texture_axis_z = 1;
    mirror = AddMirror({0, 0, 10}, 3.0f, 2.2f, glass_surface);
    AddBox({2.6f, 1.2f, 6}, 0.7f, red);
    behind = AddBox({-0.5f, 0, -4}, 1.0f, green);
    AddLight(kPointLight, {0, -3, 2}, 1.0f);
    scene.ambient_intensity = 0.3f;
  }
};

TEST(RenderFrame, AMirrorShowsWhatIsBehindTheCamera) {
  for (uint32_t depth : {kDepthTested, kNoDepthBuffer}) {
    MirrorWorld world;
    Frame frame;
    auto renderer = world.MakeRenderer(frame.data(), depth);
    RenderFrame(*renderer, 0.0f);
    frame.Save(depth ? "render_mirror_depth" : "render_mirror");
    // The box behind the camera appears, reflected, inside the mirror's
    // outline (x 80..320, y 62..238 on the screen): green at its centre.
    const uint32_t reflected = frame.at(int(200 + 0.5f * 400 / 24), 150);
    EXPECT_GT((reflected >> 8) & 0xFF, 100u) << std::hex << reflected;
    // Outside the outline the background stays.
    EXPECT_EQ(frame.at(40, 150), kBackground);
    // The world matrices are back as they were.
    EXPECT_EQ(world.behind->world_matrix.m[11], -4.0f);
    EXPECT_EQ(world.behind->world_matrix.m[10], 1.0f);
  }
}

}  // namespace
}  // namespace engine3d
