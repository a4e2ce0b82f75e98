// The vector lighting kernel against the element-by-element loop that
// defines its arithmetic: random elements, Surfaces and lights of every kind
// must give the same colour bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine3d/lighting.h"
#include "render_fixture.h"
#include "random_source.h"

namespace engine3d {
namespace {

using testing::Random;

// A mesh of random points and triangles on random Surfaces (some with no
// specular share or a negative one, no or a negative glossiness, double
// sided or not), lit by random lights of all three kinds; some points sit
// on a light or the camera and some normals are zero, which gives
// non-numbers; some triangles name a Surface that is not there.
struct RandomWorld : testing::World {
  SceneObject* mesh;
  Random random;

  explicit RandomWorld(uint32_t seed) : World(32), random{seed} {
    uint16_t surfaces[6];
    for (uint16_t& s : surfaces) {
      s = AddSurface("s", uint8_t(random.Next()), uint8_t(random.Next()), uint8_t(random.Next()));
      Surface& surface = this->surface(s);
      surface.diffuse = random.Between(0.0f, 1.5f);
      surface.specular = random.OneIn(3) ? 0.0f : random.Between(-0.2f, 1.2f);
      surface.glossiness = random.OneIn(4) ? 0.0f : random.Between(-1.0f, 40.0f);
      surface.double_sided = random.OneIn(2) ? 1 : 0;
    }
    std::vector<Vector3> light_positions;
    for (int l = 0; l < 7; ++l) {
      const uint32_t types[] = {kPointLight, kSpotLight, kDistantLight};
      const Vector3 at{random.Between(-8, 8), random.Between(-8, 8), random.Between(-4, 12)};
      SceneObject* light = AddLight(types[l % 3], at, random.Between(0.05f, 1.6f));
      light->light_colour = {0, uint8_t(random.Next()), uint8_t(random.Next()),
                             uint8_t(random.Next())};
      SetRotation(light->world_rotation, random.Between(-180, 180), random.Between(-180, 180),
                  random.Between(-180, 180));
      light->cone_angle.value.x = random.Between(5, 80);
      // Edge 0: the inner cone is the cone.
      light->edge_angle.value.x = random.OneIn(3) ? 0.0f : random.Between(0, 40);
      light_positions.push_back(at);
    }
    mesh = AddObject(scene, "mesh", kMesh);
    ReservePoints(*mesh, 64);
    ReservePolygons(*mesh, 64);
    testing::Place(*mesh, {0, 0, 0});
    for (uint32_t i = 0; i < 43; ++i) {
      Vector3 p{random.Between(-10, 10), random.Between(-10, 10), random.Between(0, 20)};
      if (i % 11 == 5) p = light_positions[i % light_positions.size()];
      if (i % 13 == 7) p = {};  // on the camera
      Vector3 n{random.Between(-1, 1), random.Between(-1, 1), random.Between(-1, 1)};
      Normalise(n);
      if (i % 17 == 3) n = {};
      mesh->points[i] = {p.x, p.y, p.z, 0, surfaces[random.Next() % 6]};
      mesh->point_normals[i] = n;
    }
    mesh->point_count = 43;
    for (uint32_t n = 0; n < 41; ++n) {
      const uint16_t surface = n % 9 == 4 ? uint16_t(200) : surfaces[random.Next() % 6];
      mesh->polygons[n] = {{n, n + 1, n + 2}, 0, surface};
      mesh->polygon_normals[n] = mesh->point_normals[(n * 7) % 43];
    }
    mesh->polygon_count = 41;
  }
};

TEST(LightingKernel, FourAtATimeGivesTheBytesOfOneByOne) {
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    for (bool smooth : {true, false}) {
      RandomWorld world(seed);
      SceneObject& mesh = *world.mesh;
      ColourRecord* colours = smooth ? mesh.point_colours : mesh.polygon_colours;
      const uint32_t count = smooth ? mesh.point_count : mesh.polygon_count;
      // Start from random bytes, so that the sums saturate.
      std::vector<ColourRecord> start(count);
      for (ColourRecord& c : start) {
        c.diffuse = {uint8_t(world.random.Next()), uint8_t(world.random.Next()),
                     uint8_t(world.random.Next()), uint8_t(world.random.Next())};
        c.specular = {uint8_t(world.random.Next()), uint8_t(world.random.Next()),
                      uint8_t(world.random.Next()), uint8_t(world.random.Next())};
      }
      std::vector<ColourRecord> results[2];
      for (bool vector : {false, true}) {
        std::memcpy(colours, start.data(), count * sizeof(ColourRecord));
        lighting_vector_kernels = vector;
        LightMeshByScene(mesh, world.scene, kShadingLit, smooth);
        lighting_vector_kernels = true;
        results[vector].assign(colours, colours + count);
      }
      EXPECT_EQ(std::memcmp(results[0].data(), results[1].data(), count * sizeof(ColourRecord)), 0)
          << "seed " << seed << ", smooth " << smooth;
      int changed = 0;
      for (uint32_t i = 0; i < count; ++i) {
        changed += std::memcmp(&results[0][i], &start[i], sizeof(ColourRecord)) != 0;
      }
      EXPECT_GT(changed, int(count) / 2) << "seed " << seed;
    }
  }
}

}  // namespace
}  // namespace engine3d
