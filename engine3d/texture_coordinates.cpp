/*
 * Fills each point's texture coordinate from its Surface's image map. ComputeTextureCoordinates
 * walks the points and, at the first point of each Surface index, hands that Surface to
 * MapSurface. MapSurface then writes the coordinates of every point using that Surface. A
 * reference object, when one is found, makes the map follow that object's scale, position and
 * rotation. The mesh's done flag stops later calls, except after a call that used a reference.
 */
#include "engine3d/texture_coordinates.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace engine3d {

double MappingAngle(double a, double c) {
  if (c > 0.0) return -std::atan(a / c);
  // Adding pi for c < 0 moves those angles to the far half of the circle, so the results run from
  // -pi / 2 up to 3 pi / 2 and cover a whole turn.
  if (c < 0.0) return -std::atan(a / c) + 3.14159265358979;
  if (a > 0.0) return -1.570796326794895;
  if (a < 0.0) return 1.570796326794895;
  return 0.0;
}

namespace {

enum class Axis { kX, kY, kZ };

// Axis y overrides x, which overrides z (z also when no axis is set).
Axis MappingAxis(const Surface& s) {
  if (s.texture_axis_y) return Axis::kY;
  if (s.texture_axis_x) return Axis::kX;
  return Axis::kZ;
}

void MapSurface(SceneObject& mesh, const Surface& surface, uint16_t index,
                const SceneObject* reference) {
  Vector3 size = surface.texture_size;
  Matrix4 unturn;
  Vector3 origin{};
  // The texture size grows with the reference's scale. Points are moved into the reference's frame
  // by subtracting its position and then applying its inverse rotation.
  if (reference) {
    size = {size.x * reference->scale.value.x, size.y * reference->scale.value.y,
            size.z * reference->scale.value.z};
    unturn = reference->world_rotation;
    InverseRotation(unturn);
    origin = reference->position.value;
  }
  const Vector3 centre{surface.texture_centre.x, -surface.texture_centre.y,
                       surface.texture_centre.z};
  const Axis axis = MappingAxis(surface);
  const uint32_t count = std::min(mesh.point_count, mesh.point_capacity);
  for (uint32_t i = 0; i < count; ++i) {
    const Point& point = mesh.points[i];
    if (point.surface != index) continue;
    Vector3 p{point.x, point.y, point.z};
    if (reference) {
      p = Difference(p, origin);
      TransformPoint(p, unturn);
    }
    p = Difference(p, centre);
    TextureCoordinate& out = mesh.texture_coordinates[i];
    if (surface.mapping == kCylindricalMapping) {
      double theta, h;
      switch (axis) {
        case Axis::kX: theta = MappingAngle(p.z, p.y); h = -p.x / size.x; break;
        case Axis::kY: theta = MappingAngle(-p.x, p.z); h = p.y / size.y; break;
        default: theta = MappingAngle(-p.x, p.y); h = -p.z / size.z; break;
      }
      // The factor 0.6366... is 2 / pi. Theta 0 gives u 256, theta pi / 2 gives 192, and theta -pi
      // / 2 gives 320, so a whole turn of 2 pi spans 256 texels, one texture width.
      out.u = float(192.0 + 64.0 * (1.0 - theta * 0.636619772367582));
      out.v = float(128.0 - 256.0 * h);
    } else {
      // Each planar coordinate puts the map's centre at texel 128 and one mapping size across 256
      // texels. For example, p.x = size.x / 2 gives u = 256.
      const float u = 128.0f + 256.0f * p.x / size.x;
      const float v = 128.0f - 256.0f * p.y / size.y;
      const float w = 128.0f + 256.0f * p.z / size.z;
      switch (axis) {
        case Axis::kX: out.u = w; out.v = v; break;
        case Axis::kY: out.u = u; out.v = w; break;
        default: out.u = u; out.v = v; break;
      }
    }
  }
}

}  // namespace

void ComputeTextureCoordinates(SceneObject& mesh) {
  if (mesh.point_count == 0 || mesh.polygon_count == 0 || mesh.texture_coordinates_done) return;
  if (!mesh.points || !mesh.texture_coordinates || !mesh.scene || !mesh.scene->surfaces) return;
  mesh.texture_coordinates_done = 1;
  const SurfaceList& surfaces = *mesh.scene->surfaces;
  // The Surfaces the points use, in the order of their first point.
  std::vector<bool> seen(surfaces.count, false);
  const uint32_t count = std::min(mesh.point_count, mesh.point_capacity);
  for (uint32_t i = 0; i < count; ++i) {
    const uint16_t s = mesh.points[i].surface;
    // Points whose Surface index is beyond the list are skipped and keep their earlier
    // coordinates.
    if (s >= surfaces.count || seen[s]) continue;
    seen[s] = true;
    const Surface& surface = surfaces.surfaces[s];
    const SceneObject* reference = surface.reference;
    if (!reference && surface.reference_name[0] != '\0') {
      reference = FindObject(*mesh.scene, surface.reference_name);
    }
    // The flag was set above for the whole mesh, so clearing it makes the next call map every
    // Surface of this mesh again, not only this one.
    if (reference) mesh.texture_coordinates_done = 0;
    MapSurface(mesh, surface, s, reference);
  }
}

}  // namespace engine3d
