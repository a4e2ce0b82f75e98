/*
 * Prepares a loaded mesh from its object-space points: radius, box, triangle normals and averaged
 * point normals, and point copies that give each point a single Surface. The normal and splitting
 * passes cap the counts at the capacities and skip indices outside the loaded points.
 * SplitPointsBySurface first builds a table of each point's Polygons, then appends copies while
 * capacity lasts and redirects Polygon indices to them.
 */
#include "engine3d/mesh_preparation.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace engine3d {
namespace {

Vector3 Position(const Point& p) { return {p.x, p.y, p.z}; }

// A polygon's point indices that lie inside the loaded points, so a bad index
// is never followed.
bool TriangleIn(const Polygon& polygon, uint32_t point_count) {
  return polygon.IsTriangle() && polygon.points[0] < point_count &&
         polygon.points[1] < point_count && polygon.points[2] < point_count;
}

}  // namespace

void ComputeRadius(SceneObject& mesh) {
  if (mesh.kind != kMesh || !mesh.points) return;
  float radius = 0.0f;
  for (uint32_t i = 0; i < mesh.point_count; ++i) {
    radius = std::max(radius, Length(Position(mesh.points[i])));
  }
  mesh.radius = radius;
}

void ComputeBoundingBox(SceneObject& mesh) {
  if (mesh.kind != kMesh) return;
  Vector3 low{10000.0f, 10000.0f, 10000.0f};
  Vector3 high{-10000.0f, -10000.0f, -10000.0f};
  for (uint32_t i = 0; mesh.points && i < mesh.point_count; ++i) {
    const Point& p = mesh.points[i];
    low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
    high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
  }
  mesh.box_minimum = low;
  mesh.box_maximum = high;
}

void ComputeNormals(SceneObject& mesh) {
  if (!mesh.polygon_normals || !mesh.point_normals) return;
  if (!mesh.points || !mesh.polygons) return;
  // Capping at the capacities keeps both loops inside the arrays; TriangleIn then checks the
  // indices against this capped count.
  const uint32_t point_count = std::min(mesh.point_count, mesh.point_capacity);
  const uint32_t polygon_count = std::min(mesh.polygon_count, mesh.polygon_capacity);
  std::fill(mesh.point_normals, mesh.point_normals + point_count, Vector3{});
  // Marks the points reached by a valid triangle, so an unused point gets (0, 0, 1) below rather
  // than a zero normal.
  std::vector<uint8_t> used(point_count, 0);
  for (uint32_t n = 0; n < polygon_count; ++n) {
    const Polygon& polygon = mesh.polygons[n];
    if (!TriangleIn(polygon, point_count)) continue;
    const Vector3 p0 = Position(mesh.points[polygon.points[0]]);
    const Vector3 a = Difference(Position(mesh.points[polygon.points[2]]), p0);
    const Vector3 b = Difference(Position(mesh.points[polygon.points[1]]), p0);
    // b x a equals (p1 - p0) x (p2 - p0). With p0 at the origin, p1 = (1, 0, 0) and p2 = (0, 1,
    // 0), this gives (0, 0, 1).
    Vector3 normal = Cross(b, a);
    // A triangle without area has no direction: a zero normal, which lights
    // nothing and adds nothing to its points, instead of non-numbers.
    if (Length(normal) > 0.0f) Normalise(normal);
    else normal = {};
    mesh.polygon_normals[n] = normal;
    // Every unit normal counts the same, whatever the triangle's area.
    for (uint32_t k : polygon.points) {
      Vector3& sum = mesh.point_normals[k];
      sum = Sum(sum, normal);
      used[k] = 1;
    }
  }
  for (uint32_t k = 0; k < point_count; ++k) {
    Vector3& normal = mesh.point_normals[k];
    if (used[k] && Length(normal) > 0.0f) Normalise(normal);
    else normal = {0.0f, 0.0f, 1.0f};
  }
}

void SplitPointsBySurface(SceneObject& mesh) {
  if (!mesh.points || !mesh.polygons) return;
  const uint32_t loaded = std::min(mesh.point_count, mesh.point_capacity);
  const uint32_t polygon_count = std::min(mesh.polygon_count, mesh.polygon_capacity);

  // The Polygons of each point in Polygon order, as one table of lists.
  std::vector<uint32_t> start(loaded + 1, 0);
  auto each_point = [&](const Polygon& polygon, auto&& visit) {
    for (int j = 0; j < 3; ++j) {
      const uint32_t k = polygon.points[j];
      if (k >= loaded) continue;
      bool seen = false;  // a point named twice by one Polygon counts once
      for (int i = 0; i < j; ++i) seen |= polygon.points[i] == k;
      if (!seen) visit(k);
    }
  };
  for (uint32_t n = 0; n < polygon_count; ++n) {
    each_point(mesh.polygons[n], [&](uint32_t k) { ++start[k + 1]; });
  }
  for (uint32_t k = 0; k < loaded; ++k) start[k + 1] += start[k];
  std::vector<uint32_t> users(start[loaded]);
  std::vector<uint32_t> fill(start.begin(), start.end() - 1);
  for (uint32_t n = 0; n < polygon_count; ++n) {
    each_point(mesh.polygons[n], [&](uint32_t k) { users[fill[k]++] = n; });
  }

  // A copy made for point k is used by exactly one Polygon, so it never needs
  // splitting itself; only the loaded points are walked.
  std::vector<uint32_t> list;
  for (uint32_t k = 0; k < loaded; ++k) {
    list.assign(users.begin() + start[k], users.begin() + start[k + 1]);
    if (list.empty()) {
      mesh.points[k].surface = 0;
      continue;
    }
    // Each pass finds the first neighbouring pair whose Surfaces differ; list[j] gets a copy and
    // leaves the list. With Surfaces A, A, B, j is 1, so the second A gets a copy, leaving A, B.
    // Then the first A gets a copy, leaving B, whose Surface the point keeps.
    for (;;) {
      // This is set on every pass, so the point ends with the Surface of its last remaining
      // Polygon, also when copying stops at the capacity.
      mesh.points[k].surface = mesh.polygons[list.back()].surface;
      size_t j = 0;
      while (j + 1 < list.size() &&
             mesh.polygons[list[j]].surface == mesh.polygons[list[j + 1]].surface) {
        ++j;
      }
      if (j + 1 >= list.size() || mesh.point_count >= mesh.point_capacity) break;
      Polygon& polygon = mesh.polygons[list[j]];
      const uint32_t copy = mesh.point_count++;
      mesh.points[copy] = mesh.points[k];
      mesh.points[copy].surface = polygon.surface;
      // Rest points, when present, get the same copy, so both arrays stay index-aligned.
      if (mesh.rest_points) mesh.rest_points[copy] = mesh.rest_points[k];
      // Only this Polygon is redirected; the others still name k.
      for (uint32_t& index : polygon.points) {
        if (index == k) index = copy;
      }
      list.erase(list.begin() + std::ptrdiff_t(j));
    }
  }
}

}  // namespace engine3d
