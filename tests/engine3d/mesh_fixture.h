// Small meshes built in a Scene for the engine tests.
#pragma once

#include <initializer_list>
#include <memory>

#include "engine3d/scene.h"

namespace engine3d::testing {

struct PolygonSpec {
  uint32_t i0, i1, i2;
  uint16_t surface = 0;
};

// A mesh named "mesh" in `scene`, with the given points and Polygons and
// `spare` extra entries of room for both.
inline SceneObject* BuildMesh(Scene& scene, std::initializer_list<Vector3> points,
                              std::initializer_list<PolygonSpec> polygons,
                              uint32_t spare = 0) {
  SceneObject* mesh = AddObject(scene, "mesh", kMesh);
  if (!mesh) return nullptr;
  ReservePoints(*mesh, uint32_t(points.size()) + spare);
  ReservePolygons(*mesh, uint32_t(polygons.size()) + spare);
  for (const Vector3& p : points) {
    mesh->points[mesh->point_count] = {p.x, p.y, p.z, 0, 0};
    mesh->rest_points[mesh->point_count] = mesh->points[mesh->point_count];
    ++mesh->point_count;
  }
  for (const PolygonSpec& p : polygons) {
    mesh->polygons[mesh->polygon_count++] = {{p.i0, p.i1, p.i2}, 0, p.surface};
  }
  return mesh;
}

}  // namespace engine3d::testing
