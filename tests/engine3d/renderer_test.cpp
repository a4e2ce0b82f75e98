// The render pipeline on small worlds built in code: a frame with and without
// depth buffer, a mirror frame, the creation checks and the cases that must
// draw nothing rather than reach a pixel out of bounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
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
  // Kept beside the test program so a person can look at what was drawn,
  // wherever the program is run from.
  void Save(const std::string& name) const {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    const std::filesystem::path folder = error ? std::filesystem::path(".") : program.parent_path();
    platform::WritePng((folder / (name + ".png")).string(), reinterpret_cast<const uint8_t*>(pixels.data()), 400, 300,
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
  return testing::TexturePicture(
      [=](uint32_t x, uint32_t y) { return (x % 32 == 0 || y % 32 == 0) ? grid : colour; });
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

    // Outside the mirror's outline the frame is the one drawn without the
    // mirror: the direct view is lit and drawn as in a plain frame.
    MirrorWorld plain;
    plain.mirror->hidden = 1;
    Frame without;
    auto plain_renderer = plain.MakeRenderer(without.data(), depth);
    RenderFrame(*plain_renderer, 0.0f);
    size_t differing = 0, compared = 0;
    for (int y = 0; y < 300; ++y) {
      for (int x = 0; x < 400; ++x) {
        if (x >= 78 && x <= 322 && y >= 60 && y <= 240) continue;
        ++compared;
        differing += frame.at(x, y) != without.at(x, y);
      }
    }
    EXPECT_GT(compared, 50000u);
    EXPECT_EQ(differing, 0u);
    EXPECT_GT(without.Changed(), 2000u);  // the red box is there to compare
  }
}

TEST(RenderFrame, ReflectionsShowSingleSidedFacesOnlyWhenTheirImageFacesTheViewer) {
  struct Case {
    bool faces_mirror;
    uint32_t double_sided;
    bool seen;
  } cases[] = {{true, 0, true}, {false, 0, false}, {false, 1, true}, {true, 1, true}};
  for (const Case& c : cases) {
    World world;
    resources::Picture glass = Texture(0, 0);
    const uint16_t glass_surface = world.AddSurface("$mirror", 255, 255, 255);
    world.surface(glass_surface).texture = &glass;
    world.AddMirror({0, 0, 10}, 3, 2, glass_surface);
    const uint16_t green = world.AddSurface("green", 0, 255, 0);
    world.surface(green).double_sided = c.double_sided;
    // A square behind the camera; as built it faces -z, away from the mirror.
    SceneObject* square = world.AddMirror({0, 0, -3}, 1, 1, green);
    square->mirror = 0;
    if (c.faces_mirror) {
      for (uint32_t n = 0; n < 2; ++n) std::swap(square->polygons[n].points[1], square->polygons[n].points[2]);
      ComputeNormals(*square);
    }
    for (uint32_t depth : {kDepthTested, kNoDepthBuffer}) {
      Frame frame;
      auto renderer = world.MakeRenderer(frame.data(), depth, kShadingUnlitFlat);
      RenderFrame(*renderer, 0.0f);
      EXPECT_EQ(frame.at(200, 150) == 0x0000FF00u, c.seen)
          << c.faces_mirror << c.double_sided << depth << std::hex << " " << frame.at(200, 150);
    }
  }
}

// Adds a flare light to a mirror world; the frame is drawn before and after.
struct FlareFrames {
  Frame without, with;
  explicit FlareFrames(bool second_mirror) {
    resources::Picture flare = Texture(0x00404040, 0x00404040);
    for (bool add : {false, true}) {
      MirrorWorld world;
      if (second_mirror) {
        world.AddMirror({0, 0, 20}, 1, 1, world.mirror->polygons[0].surface);
      }
      if (add) {
        // Intensity 0: it lights nothing, only its flare shows.
        SceneObject* light = world.AddLight(kPointLight, {-2, -1, 28}, 0.0f);
        light->flare_picture = &flare;
        light->light_colour = {0, 255, 0, 255};  // tint: no green
      }
      Frame& frame = add ? with : without;
      auto renderer = world.MakeRenderer(frame.data(), kDepthTested);
      RenderFrame(*renderer, 0.0f);
    }
  }
};

// The flare of a light at (-2, -1, 28): size 400 x 7 / 28 = 100, centred at
// (int(200 - 800 / 28), int(150 - 400 / 28)) = (171, 135); each pixel gains
// the texel 0x404040 times the tint (255, 0, 255) >> 8.
void ExpectFlare(const Frame& without, const Frame& with) {
  for (int y = 0; y < 300; ++y) {
    for (int x = 0; x < 400; ++x) {
      const bool inside = x >= 121 && x < 221 && y >= 85 && y < 185;
      const uint32_t expected = inside ? without.at(x, y) + 0x003F003F : without.at(x, y);
      ASSERT_EQ(with.at(x, y), expected) << x << ", " << y;
    }
  }
}

TEST(RenderFrame, FlaresAfterAMirrorFrameAreScaledByDistance) {
  FlareFrames frames(false);
  frames.with.Save("render_mirror_flare");
  ExpectFlare(frames.without, frames.with);
}

TEST(RenderFrame, TwoMirrorsInFrontDrawOnlyTheFlares) {
  FlareFrames frames(true);
  EXPECT_EQ(frames.without.Changed(), 0u);
  ExpectFlare(frames.without, frames.with);
}

// A skeleton deformer that counts its calls per mesh and moves every point
// by the same amount, so a repeated call would give the same points.
std::vector<const SceneObject*> deformed;
void CountingDeformer(SceneObject& mesh) {
  deformed.push_back(&mesh);
  for (uint32_t i = 0; i < mesh.point_count; ++i) {
    mesh.points[i].x = mesh.rest_points[i].x + 0.25f;
  }
}

TEST(RenderFrame, AMirrorFrameDeformsEachMeshOnceAndTheNextFrameAgain) {
  MirrorWorld world;
  Frame frame;
  world.scene.deform_skeleton = CountingDeformer;
  // The Renderer only hands the skeleton to the deformer; any non-null one
  // asks for the deformation.
  world.behind->skeleton = reinterpret_cast<Skeleton*>(&world);
  auto renderer = world.MakeRenderer(frame.data(), kDepthTested);
  deformed.clear();
  RenderFrame(*renderer, 0.0f);
  EXPECT_EQ(deformed, std::vector<const SceneObject*>{world.behind});
  RenderFrame(*renderer, 0.0f);
  EXPECT_EQ(deformed.size(), 2u);
  EXPECT_EQ(world.behind->points[0].x, world.behind->rest_points[0].x + 0.25f);
  world.behind->skeleton = nullptr;
}

TEST(MakeSortBuffers, RefusesAMirrorSceneOfMoreThan128Objects) {
  for (uint32_t objects : {128u, 129u}) {
    World world(200);
    const uint16_t s = world.AddSurface("$mirror", 255, 255, 255);
    world.AddMirror({0, 0, 10}, 1, 1, s);
    while (world.scene.object_count < objects) AddObject(world.scene, "pivot", kNullObject);
    uint32_t pixel = 0;
    auto renderer = CreateRenderer();
    RendererSetup setup;
    setup.frame_buffer = &pixel;
    setup.width = setup.height = 1;
    ASSERT_EQ(Configure(*renderer, setup), 1);
    SetScene(*renderer, world.scene);
    SetSurfaces(*renderer, *world.scene.surfaces);
    std::string error;
    EXPECT_EQ(MakeSortBuffers(*renderer, &error), objects <= 128 ? 1 : 0);
    if (objects > 128) {
      EXPECT_NE(error.find("at most 128 objects"), std::string::npos) << error;
    }
  }
}

TEST(Configure, RefusesWhatItCannotDrawInto) {
  uint32_t pixel = 0;
  struct Case {
    uint32_t* frame;
    uint32_t width, height, bits;
    int expected;
  } cases[] = {{&pixel, 1, 1, 32, 1}, {nullptr, 1, 1, 32, 0}, {&pixel, 0, 1, 32, 0},
               {&pixel, 1, 0, 32, 0}, {&pixel, 1, 1, 16, 0}};
  for (const Case& c : cases) {
    auto renderer = CreateRenderer();
    RendererSetup setup;
    setup.frame_buffer = c.frame;
    setup.width = c.width;
    setup.height = c.height;
    setup.bits_per_pixel = c.bits;
    setup.depth_mode = kDepthWithoutTest;
    std::string error;
    EXPECT_EQ(Configure(*renderer, setup, &error), c.expected);
    EXPECT_EQ(error.empty(), c.expected == 1);
    if (c.expected) {
      EXPECT_NE(renderer->depth_buffer, nullptr);
      EXPECT_EQ(renderer->depth_without_test, 1u);
    }
  }
}

// Two overlapping squares at the same depth, one per mesh: with no depth
// buffer the later-collected one is drawn last.
TEST(RenderFrame, EqualKeysDrawInCollectionOrder) {
  World world;
  const uint16_t first = world.AddSurface("first", 255, 0, 0);
  const uint16_t second = world.AddSurface("second", 0, 0, 255);
  world.AddMirror({0, 0, 5}, 1, 1, first)->mirror = 0;
  world.AddMirror({0.5f, 0, 5}, 1, 1, second)->mirror = 0;
  Frame frame;
  auto renderer = world.MakeRenderer(frame.data(), kNoDepthBuffer, kShadingUnlitFlat);
  RenderFrame(*renderer, 0.0f);
  EXPECT_EQ(frame.at(200 + 20, 150), 0x000000FFu);  // where both are: the second
  EXPECT_EQ(frame.at(200 - 60, 150), 0x00FF0000u);
}

TEST(RenderFrame, LinesGoToTheLineDrawerTwoPixelsDownAndRight) {
  World world;
  const uint16_t s = world.AddSurface("wire", 255, 0, 0);
  SceneObject* mesh = AddObject(world.scene, "wire", kMesh);
  ReservePoints(*mesh, 8);
  ReservePolygons(*mesh, 8);
  mesh->points[0] = {-1, 0, 4, 0, s};  // screen x 100 to 300 on row 150
  mesh->points[1] = {1, 0, 4, 0, s};
  mesh->point_count = 2;
  mesh->polygons[0] = {{0, 1, kNoPoint}, 0, s};
  mesh->polygon_count = 1;
  ComputeBoundingBox(*mesh);
  testing::Place(*mesh, {0, 0, 0});
  for (uint32_t depth : {kDepthTested, kNoDepthBuffer}) {
    Frame frame;
    auto renderer = world.MakeRenderer(frame.data(), depth);
    RenderFrame(*renderer, 0.0f);
    // Centre minus 0.4, plus 2: the line runs along y = 151.6, shared
    // between rows 151 and 152, red only.
    const uint32_t above = frame.at(200, 151), below = frame.at(200, 152);
    EXPECT_GT(above >> 16 & 0xFF, 0x10u) << std::hex << above;
    EXPECT_GT(below >> 16 & 0xFF, 0x10u) << std::hex << below;
    EXPECT_EQ(above & 0xFFFF, kBackground & 0xFFFF);
    EXPECT_EQ(frame.at(200, 149), kBackground);
    EXPECT_EQ(frame.at(50, 151), kBackground);
  }
}

TEST(RenderFrame, SurfacesWithoutAUsableTextureAreDrawnPlain) {
  // No picture, a picture without pixels, a picture of zero size: each is
  // drawn in its flat colour; "$mirror" on a plain mesh too.
  resources::Picture empty;
  resources::Picture zero_size = Texture(0x00FFFFFF, 0x00FFFFFF);
  zero_size.width = zero_size.height = 0;
  const resources::Picture* pictures[] = {nullptr, &empty, &zero_size};
  for (const char* name : {"plain", "$mirror"}) {
    for (const resources::Picture* picture : pictures) {
      World world;
      const uint16_t s = world.AddSurface(name, 0, 255, 0);
      world.surface(s).texture = picture;
      world.AddBox({0, 0, 5}, 1, s);
      Frame frame;
      auto renderer = world.MakeRenderer(frame.data(), kDepthTested, kShadingUnlit);
      RenderFrame(*renderer, 0.0f);
      EXPECT_EQ(frame.at(200, 150), 0x0000FF00u) << name;
    }
  }
}

TEST(RenderFrame, DegenerateInputDrawsNothingOutOfBounds) {
  // Guard bands around the frame catch any write outside it.
  std::vector<uint32_t> guarded(400 * 300 + 2 * 4096, 0xDEADBEEF);
  uint32_t* frame = guarded.data() + 4096;
  std::fill(frame, frame + 400 * 300, kBackground);
  World world;
  const uint16_t s = world.AddSurface("s", 255, 255, 255);
  world.surface(s).double_sided = 1;
  // A triangle through the camera, one with no area, one past the far side
  // of every plane, and no clip planes at all for the first frame.
  SceneObject* mesh = world.AddBox({0, 0, 0}, 1, s, 0);
  mesh->points[0] = {0, 0, 0, 0, s};
  mesh->points[1] = {1, 1, 1, 0, s};
  mesh->points[2] = {2, 2, 2, 0, s};
  ComputeBoundingBox(*mesh);
  world.AddBox({0, 0, 1e30f}, 1e29f, s, 0);
  auto renderer = world.MakeRenderer(frame, kDepthTested);
  world.scene.clip_planes->count = 0;
  RenderFrame(*renderer, 0.0f);
  testing::BuildFrustum(*world.scene.clip_planes, 400, 300, 400);
  RenderFrame(*renderer, 0.0f);  // and with them, but no room to clip
  for (size_t i = 0; i < 4096; ++i) {
    ASSERT_EQ(guarded[i], 0xDEADBEEFu);
    ASSERT_EQ(guarded[4096 + 400 * 300 + i], 0xDEADBEEFu);
  }
}

TEST(RenderFrame, PolygonsStillCrossingTheNearPlaneAreNotDrawn) {
  // A box around the camera with no room to clip: the cut triangles stay
  // hidden, and the ones after them keep their points behind the camera.
  World world;
  const uint16_t s = world.AddSurface("s", 255, 255, 255);
  world.surface(s).double_sided = 1;
  SceneObject* box = world.AddBox({0, 0, 2}, 1, s, 0);
  Scale(box->world_matrix, 1, 1, 3);  // z from -1 to 5
  Frame frame;
  auto renderer = world.MakeRenderer(frame.data(), kDepthTested, kShadingUnlit);
  RenderFrame(*renderer, 0.0f);
  // Only the far face (z = 5, x and y within 1: 80 pixels about the centre)
  // lies wholly inside; every other face crosses the near plane.
  EXPECT_EQ(frame.at(200, 150), 0x00FFFFFFu);
  EXPECT_EQ(frame.at(200, 250), kBackground);
  EXPECT_EQ(frame.at(20, 150), kBackground);
  size_t drawn = 0;
  for (int y = 0; y < 300; ++y) {
    for (int x = 0; x < 400; ++x) drawn += frame.at(x, y) != kBackground && (std::abs(x - 200) > 82 || std::abs(y - 150) > 82);
  }
  EXPECT_EQ(drawn, 0u);
}

}  // namespace
}  // namespace engine3d
