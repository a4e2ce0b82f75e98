// A small world built in code for the renderer tests and benchmarks: a camera
// at the origin looking along +z with a 400 x 300 view, lights, Surfaces and
// meshes (boxes, a torus, a mirror quad).
#pragma once

#include <cmath>
#include <memory>
#include <vector>

#include "engine3d/mesh_preparation.h"
#include "engine3d/renderer.h"
#include "engine3d/scene.h"
#include "resources/picture.h"

namespace engine3d::testing {

// The view frustum as the camera set-up builds it: a near plane and four
// side planes through the eye.
inline void BuildFrustum(ClipPlaneList& list, float width, float height, float focal) {
  const float ax = std::atan(width * 0.5f / focal), ay = std::atan(height * 0.5f / focal);
  list.count = 5;
  list.planes[0] = {{0, 0, 0.000001f}, {0, 0, 1}};
  list.planes[1] = {{0, 0, 0}, {std::cos(ax), 0, std::sin(ax)}};
  list.planes[2] = {{0, 0, 0}, {-std::cos(ax), 0, std::sin(ax)}};
  list.planes[3] = {{0, 0, 0}, {0, std::cos(ay), std::sin(ay)}};
  list.planes[4] = {{0, 0, 0}, {0, -std::cos(ay), std::sin(ay)}};
  list.width = width;
  list.height = height;
}

// A 256 x 256, 32-bit picture whose texel (x, y) is texel(x, y).
template <typename Texel>
resources::Picture TexturePicture(Texel texel) {
  resources::Picture picture;
  picture.owned_pixels = std::make_unique<uint8_t[]>(256 * 256 * 4);
  picture.pixels = picture.owned_pixels.get();
  picture.width = picture.height = 256;
  picture.bits_per_pixel = 32;
  for (uint32_t y = 0; y < 256; ++y) {
    for (uint32_t x = 0; x < 256; ++x) picture.Pixels32()[y * 256 + x] = texel(x, y);
  }
  return picture;
}

inline void Place(SceneObject& object, const Vector3& position) {
  SetTranslation(object.world_matrix, position.x, position.y, position.z);
  object.world_rotation = Matrix4{};
  object.world_position = position;
  object.view_origin = position;
}

struct World {
  Scene scene;
  SceneObject* camera = nullptr;

  explicit World(uint32_t capacity = 16) {
    CreateScene(scene, capacity, nullptr);
    camera = AddObject(scene, "kamer001", kCamera);
    Place(*camera, {0, 0, 0});
    scene.camera = camera;
    scene.viewport_width = 400;
    scene.viewport_height = 300;
    scene.focal_length = 400;
    BuildFrustum(*scene.clip_planes, 400, 300, 400);
  }

  uint16_t AddSurface(const char* name, uint8_t red, uint8_t green, uint8_t blue) {
    Surface* s = engine3d::AddSurface(*scene.surfaces, name);
    s->colour = {0, red, green, blue};
    s->diffuse = 1.0f;
    return uint16_t(IndexOfSurface(*scene.surfaces, s));
  }

  Surface& surface(uint16_t index) { return scene.surfaces->surfaces[index]; }

  SceneObject* AddLight(uint32_t type, const Vector3& position, float intensity) {
    SceneObject* light = AddObject(scene, "light", kLight);
    Place(*light, position);
    light->light_type = type;
    light->intensity.value = {intensity, 0, 0};
    light->light_colour = {0, 255, 255, 255};
    return light;
  }

  // An axis-aligned box of half-size h at `centre`, faces wound outwards.
  SceneObject* AddBox(const Vector3& centre, float h, uint16_t surface, uint32_t spare = 64) {
    SceneObject* mesh = AddObject(scene, "box", kMesh);
    ReservePoints(*mesh, 8 + spare);
    ReservePolygons(*mesh, 12 + spare);
    for (uint32_t c = 0; c < 8; ++c) {
      mesh->points[c] = {(c & 1) ? h : -h, (c & 2) ? h : -h, (c & 4) ? h : -h, 0, surface};
    }
    mesh->point_count = 8;
    const uint32_t quads[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                  {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
    for (const auto& q : quads) AddQuad(*mesh, q[0], q[1], q[2], q[3], surface, {0, 0, 0});
    Finish(*mesh, centre);
    return mesh;
  }

  // A torus around the z axis: rings x sides quads, two triangles each.
  SceneObject* AddTorus(const Vector3& centre, float major, float minor, uint32_t rings,
                        uint32_t sides, uint16_t surface) {
    SceneObject* mesh = AddObject(scene, "torus", kMesh);
    ReservePoints(*mesh, rings * sides + 4000);
    ReservePolygons(*mesh, rings * sides * 2 + 2000);
    for (uint32_t r = 0; r < rings; ++r) {
      const float a = 6.2831853f * float(r) / float(rings);
      for (uint32_t s = 0; s < sides; ++s) {
        const float b = 6.2831853f * float(s) / float(sides);
        const float d = major + minor * std::cos(b);
        mesh->points[r * sides + s] = {d * std::cos(a), d * std::sin(a), minor * std::sin(b), 0,
                                       surface};
      }
    }
    mesh->point_count = rings * sides;
    for (uint32_t r = 0; r < rings; ++r) {
      const float a = 6.2831853f * (float(r) + 0.5f) / float(rings);
      const Vector3 tube{major * std::cos(a), major * std::sin(a), 0};
      for (uint32_t s = 0; s < sides; ++s) {
        const uint32_t r1 = (r + 1) % rings, s1 = (s + 1) % sides;
        AddQuad(*mesh, r * sides + s, r1 * sides + s, r1 * sides + s1, r * sides + s1, surface,
                tube);
      }
    }
    Finish(*mesh, centre);
    return mesh;
  }

  // A quad of half-size (hx, hy) in its local z = 0 plane facing the camera
  // (-z), points P0..P3 = top left, top right, bottom left, bottom right.
  SceneObject* AddMirror(const Vector3& centre, float hx, float hy, uint16_t surface) {
    SceneObject* mesh = AddObject(scene, "mirror", kMesh);
    ReservePoints(*mesh, 4 + 64);
    ReservePolygons(*mesh, 2 + 64);
    mesh->points[0] = {-hx, -hy, 0, 0, surface};
    mesh->points[1] = {hx, -hy, 0, 0, surface};
    mesh->points[2] = {-hx, hy, 0, 0, surface};
    mesh->points[3] = {hx, hy, 0, 0, surface};
    mesh->point_count = 4;
    mesh->polygons[0] = {{0, 3, 1}, 0, surface};
    mesh->polygons[1] = {{0, 2, 3}, 0, surface};
    mesh->polygon_count = 2;
    Finish(*mesh, centre);
    mesh->mirror = 1;
    return mesh;
  }

  std::unique_ptr<Renderer> MakeRenderer(uint32_t* frame, uint32_t depth_mode,
                                         uint32_t shading = 1, uint32_t smooth = 0) {
    auto renderer = CreateRenderer();
    RendererSetup setup;
    setup.frame_buffer = frame;
    setup.width = 400;
    setup.height = 300;
    setup.depth_mode = depth_mode;
    setup.shading_mode = shading;
    setup.smooth = smooth;
    Configure(*renderer, setup);
    SetScene(*renderer, scene);
    SetSurfaces(*renderer, *scene.surfaces);
    MakeSortBuffers(*renderer);
    return renderer;
  }

 private:
  // Two triangles (a, b, c) and (a, c, d), turned so that they face away
  // from `inside` (the mesh's centre in local space).
  static void AddQuad(SceneObject& mesh, uint32_t a, uint32_t b, uint32_t c, uint32_t d,
                      uint16_t surface, const Vector3& inside) {
    const Point &pa = mesh.points[a], &pb = mesh.points[b], &pc = mesh.points[c];
    const Vector3 n = Cross({pb.x - pa.x, pb.y - pa.y, pb.z - pa.z},
                            {pc.x - pa.x, pc.y - pa.y, pc.z - pa.z});
    const Vector3 out{pa.x - inside.x, pa.y - inside.y, pa.z - inside.z};
    if (Dot(n, out) < 0.0f) std::swap(b, d);
    mesh.polygons[mesh.polygon_count++] = {{a, b, c}, 0, surface};
    mesh.polygons[mesh.polygon_count++] = {{a, c, d}, 0, surface};
  }

  static void Finish(SceneObject& mesh, const Vector3& centre) {
    for (uint32_t i = 0; i < mesh.point_count; ++i) mesh.rest_points[i] = mesh.points[i];
    ComputeRadius(mesh);
    ComputeBoundingBox(mesh);
    ComputeNormals(mesh);
    Place(mesh, centre);
  }
};

}  // namespace engine3d::testing
