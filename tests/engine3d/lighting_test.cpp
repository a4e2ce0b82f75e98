// Lighting: the light kinds, the spot cone, double-sided Surfaces, specular
// and the two forms of the ambient light.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine3d/lighting.h"
#include "render_fixture.h"

namespace engine3d {
namespace {

using testing::World;

// One point per case, lit smoothly; its normal is set by the case.
struct PointWorld : World {
  uint16_t surface_index;
  SceneObject* mesh;
  explicit PointWorld(uint32_t capacity = 16) : World(capacity) {
    surface_index = AddSurface("s", 255, 255, 255);
    mesh = AddObject(scene, "points", kMesh);
    ReservePoints(*mesh, 8);
    ReservePolygons(*mesh, 8);
    testing::Place(*mesh, {0, 0, 0});
  }
  uint32_t Add(const Vector3& p, const Vector3& normal) {
    const uint32_t i = mesh->point_count++;
    mesh->points[i] = {p.x, p.y, p.z, 0, surface_index};
    mesh->point_normals[i] = normal;
    // A triangle so that the mesh counts as having Polygons.
    mesh->polygons[mesh->polygon_count++] = {{i, i, i}, 0, surface_index};
    return i;
  }
  const ColourRecord& Lit(uint32_t i) const { return mesh->point_colours[i]; }
  void LightAll(uint32_t shading = kShadingLit) {
    ClearColours(*mesh, true);
    for (uint32_t k = 0; k < scene.object_count; ++k) {
      if (scene.objects[k]->kind == kLight) LightMesh(*mesh, *scene.objects[k], shading, true);
    }
  }
};

Vector3 Unit(Vector3 v) {
  Normalise(v);
  return v;
}

TEST(Lighting, IntensityBelowTheThresholdAddsNothing) {
  for (float intensity : {0.0f, 0.0009f, -1.0f}) {
    PointWorld world;
    world.AddLight(kPointLight, {0, 0, 0}, intensity);
    const uint32_t p = world.Add({0, 0, 5}, {0, 0, -1});
    world.LightAll();
    EXPECT_EQ(world.Lit(p).diffuse.red, 0) << intensity;
  }
  PointWorld world;
  SceneObject* light = world.AddLight(kPointLight, {0, 0, 0}, 0.001f);
  const uint32_t p = world.Add({0, 0, 5}, {0, 0, -1});
  world.LightAll();
  EXPECT_EQ(world.Lit(p).diffuse.red, 0);  // 255 x 0.001 truncates to 0
  light->intensity.value.x = 0.5f;
  world.LightAll();
  EXPECT_EQ(world.Lit(p).diffuse.red, 127);
}

TEST(Lighting, SpotConeAndEdge) {
  // A spot at the origin shining along +z with a 30 degree cone; points on a
  // circle of radius 10 at angles from the axis, each facing the light.
  const double kRad = kSpotDegreesToRadians;
  struct Case {
    float edge;
    float angle;
    int expected;  // diffuse red
  } cases[] = {
      {0, 0, 255}, {0, 20, 255}, {0, 29, 255}, {0, 31, 0}, {0, 60, 0},
      // edge = cone: linear in the cosine from the axis (1) to the cone (0).
      {30, 0, 255},
      {30, 15, int(255.0f * float((std::cos(30 * kRad) - std::cos(15 * kRad)) /
                                  (std::cos(30 * kRad) - 1.0)))},
      {30, 29, int(255.0f * float((std::cos(30 * kRad) - std::cos(29 * kRad)) /
                                  (std::cos(30 * kRad) - 1.0)))},
      {30, 31, 0},
  };
  for (const Case& c : cases) {
    PointWorld world;
    SceneObject* spot = world.AddLight(kSpotLight, {0, 0, 0}, 1.0f);
    spot->cone_angle.value.x = 30;
    spot->edge_angle.value.x = c.edge;
    const float a = float(c.angle * kRad);
    const Vector3 p{10 * std::sin(a), 0, 10 * std::cos(a)};
    const uint32_t i = world.Add(p, Unit({-p.x, -p.y, -p.z}));
    world.LightAll();
    EXPECT_NEAR(world.Lit(i).diffuse.red, c.expected, 1) << c.edge << " " << c.angle;
  }
}

TEST(Lighting, DoubleSidedSurfacesAreLitFromBehind) {
  for (uint32_t type : {kPointLight, kSpotLight}) {
    for (uint32_t double_sided : {0u, 1u}) {
      PointWorld world;
      SceneObject* light = world.AddLight(type, {0, 0, 0}, 1.0f);
      light->cone_angle.value.x = 45;
      world.surface(world.surface_index).double_sided = double_sided;
      const uint32_t away = world.Add({0, 0, 5}, {0, 0, 1});  // faces away
      world.LightAll();
      EXPECT_EQ(world.Lit(away).diffuse.green, double_sided ? 255 : 0) << type;
    }
  }
}

TEST(Lighting, DistantLightsShineAlongTheirDirection) {
  PointWorld world;
  world.AddLight(kDistantLight, {0, 0, -100}, 1.0f);  // shines along +z
  const uint32_t facing = world.Add({0, 0, 5}, {0, 0, -1});
  const uint32_t tilted = world.Add({0, 0, 5}, Unit({1, 0, -1}));
  const uint32_t away = world.Add({0, 0, 5}, {0, 0, 1});
  world.LightAll();
  EXPECT_EQ(world.Lit(facing).diffuse.blue, 255);
  EXPECT_EQ(world.Lit(tilted).diffuse.blue, 180);  // 255 x 0.7071
  EXPECT_EQ(world.Lit(away).diffuse.blue, 0);
}

TEST(Lighting, SpecularOnlyWhenTheSurfaceHasSome) {
  // The camera at the origin looks at a point lit by a light beside it: the
  // mirrored light direction points back at the camera.
  for (float specular : {0.0f, 1.0f}) {
    PointWorld world;
    world.surface(world.surface_index).specular = specular;
    world.surface(world.surface_index).glossiness = 8.0f;
    world.AddLight(kPointLight, {0, 0, 0}, 1.0f);
    const uint32_t p = world.Add({0, 0, 5}, {0, 0, -1});
    world.LightAll();
    EXPECT_EQ(world.Lit(p).specular.red, specular > 0 ? 255 : 0);
  }
}

TEST(Lighting, ShadingModeZeroGathersNothingShown) {
  PointWorld world;
  world.AddLight(kPointLight, {0, 0, 0}, 1.0f);
  const uint32_t p = world.Add({0, 0, 5}, {0, 0, -1});
  world.LightAll(kShadingUnlitFlat);
  EXPECT_EQ(world.Lit(p).diffuse.red, 0);
}

TEST(Lighting, AmbientOneAndAHalf) {
  World world;
  world.scene.ambient_intensity = 1.5f;
  const Ambient drawing = DrawingAmbient(world.scene);
  const Ambient point = PointAmbient(world.scene);
  EXPECT_EQ(drawing.red, 126);  // 382 reduced to 8 bits
  EXPECT_EQ(point.red, 382);

  // Flat: (0 + 126) x 255 >> 8 = 125. Smooth: min(255, 0 + 382) x 255 >> 8.
  Surface white{};
  white.colour = {0, 255, 255, 255};
  const ColourRecord dark{};
  EXPECT_EQ(FinalFlatColour(dark, white, drawing), 0x7D7D7Du);

  const uint16_t s = world.AddSurface("white", 255, 255, 255);
  SceneObject* mesh = world.AddBox({0, 0, 5}, 1, s);
  ComposePointColours(*mesh, point);
  EXPECT_EQ(mesh->point_colours[0].diffuse.red, 255);
  EXPECT_EQ(mesh->point_colours[0].final_colour[0], 254);
}

TEST(Lighting, FinalColoursSaturate) {
  Surface s{};
  s.colour = {0, 255, 128, 0};
  ColourRecord c{};
  c.diffuse = {0, 200, 200, 200};
  c.specular = {0, 100, 10, 7};
  // red: min(255, 200 + 100) = 255 -> 254 + 100 -> 255; green: 255 x 128 >>
  // 8 = 127 + 10; blue: 0 + 7.
  EXPECT_EQ(FinalFlatColour(c, s, {100, 100, 100}), 0xFF8907u);
}

}  // namespace
}  // namespace engine3d

namespace engine3d {
namespace {

// Lighting by all of a Scene's lights in one walk over the elements must add
// exactly what lighting by one light after another adds, smooth and flat,
// with specular highlights, and with more lights than one walk takes.
TEST(Lighting, AllLightsAtOnceMatchOneLightAfterAnother) {
  for (bool smooth : {true, false}) {
    for (int light_count : {3, 21}) {
      PointWorld world(32);
      Surface& surface = world.surface(world.surface_index);
      surface.specular = 0.6f;
      surface.glossiness = 5.3f;
      const uint32_t types[] = {kPointLight, kSpotLight, kDistantLight};
      for (int l = 0; l < light_count; ++l) {
        SceneObject* light = world.AddLight(types[l % 3], {float(l % 5) - 2.0f, 1.0f, -3.0f},
                                            l == 1 ? 0.0f : 0.2f);  // one below the threshold
        light->cone_angle.value.x = 40.0f;
        light->edge_angle.value.x = 10.0f;
      }
      for (int i = 0; i < 8; ++i) {
        world.Add({float(i) - 4.0f, float(i % 3), 6.0f + float(i)},
                  Unit({float(i % 4) - 1.5f, 0.5f, -1.0f}));
      }
      for (uint32_t n = 0; n < world.mesh->polygon_count; ++n) {
        world.mesh->polygons[n].points[1] = (n + 1) % 8;
        world.mesh->polygons[n].points[2] = (n + 3) % 8;
        world.mesh->polygon_normals[n] = world.mesh->point_normals[n];
      }
      const uint32_t count = smooth ? world.mesh->point_count : world.mesh->polygon_count;
      ColourRecord* colours = smooth ? world.mesh->point_colours : world.mesh->polygon_colours;

      ClearColours(*world.mesh, smooth);
      for (uint32_t k = 0; k < world.scene.object_count; ++k) {
        if (world.scene.objects[k]->kind == kLight) {
          LightMesh(*world.mesh, *world.scene.objects[k], kShadingLit, smooth);
        }
      }
      const std::vector<ColourRecord> one_by_one(colours, colours + count);
      ClearColours(*world.mesh, smooth);
      LightMeshByScene(*world.mesh, world.scene, kShadingLit, smooth);
      EXPECT_EQ(std::memcmp(one_by_one.data(), colours, count * sizeof(ColourRecord)), 0)
          << "smooth " << smooth << ", lights " << light_count;
      int lit = 0;
      for (const ColourRecord& c : one_by_one) lit += c.diffuse.red + c.specular.red;
      EXPECT_GT(lit, 0);
    }
  }
}

}  // namespace
}  // namespace engine3d
