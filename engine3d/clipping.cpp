/*
 * Cull sets visible and clip_mask from the bounding box, and Clip and ClipAgainstList read both,
 * so Cull must run first. Clip resets the working counts, then cuts the mesh against each plane
 * whose bit is in the mask, in plane order. ClipAgainstPlane marks the points outside the plane
 * and the Polygons that touch them. It then appends the inside parts of each cut Polygon after the
 * working points and Polygons, growing both working counts. A later plane therefore also cuts what
 * earlier planes appended.
 */
#include "engine3d/clipping.h"

#include <algorithm>
#include <cmath>

namespace engine3d {

void Cull(SceneObject& mesh, const ClipPlaneList& planes) {
  Vector3 corners[8];
  for (int c = 0; c < 8; ++c) {
    // Bits 0, 1 and 2 of c choose the maximum of x, y and z; for example, c = 5 gives (max x, min
    // y, max z).
    corners[c] = {(c & 1) ? mesh.box_maximum.x : mesh.box_minimum.x,
                  (c & 2) ? mesh.box_maximum.y : mesh.box_minimum.y,
                  (c & 4) ? mesh.box_maximum.z : mesh.box_minimum.z};
    TransformPoint(corners[c], mesh.model_view);
  }
  uint32_t mask = 0;
  bool visible = true;
  const uint32_t count = std::min(planes.count, kMaxClipPlanes);
  for (uint32_t i = 0; i < count; ++i) {
    int outside = 0;
    for (const Vector3& corner : corners) {
      if (Dot(Difference(corner, planes.planes[i].point), planes.planes[i].normal) < 0.0f) {
        ++outside;
      }
    }
    // The loop goes on after a plane that hides the whole box, so clip_mask may hold bits even
    // when visible is 0. ClipAgainstList checks visible first.
    if (outside == 8) visible = false;
    else if (outside > 0) mask |= 1u << i;
  }
  mesh.visible = mesh.visible_copy = visible ? 1 : 0;
  mesh.clip_mask = mask;
}

void Clip(SceneObject& mesh, const ClipPlaneList& planes, uint32_t first_bit) {
  // Anything appended by earlier clipping is dropped here, because the counts fall back to the
  // loaded counts.
  mesh.working_point_count = std::min(mesh.point_count, mesh.point_capacity);
  mesh.working_polygon_count = std::min(mesh.polygon_count, mesh.polygon_capacity);
  ClipAgainstList(mesh, planes, first_bit);
}

void ClipAgainstList(SceneObject& mesh, const ClipPlaneList& planes, uint32_t first_bit) {
  if (!mesh.visible || mesh.clip_mask == 0) return;
  const uint32_t count = std::min(planes.count, kMaxClipPlanes);
  for (uint32_t i = 0; i < count; ++i) {
    // For example, with first_bit 256, plane 2 uses the bit 1024.
    if (mesh.clip_mask & (1u << i)) ClipAgainstPlane(mesh, planes.planes[i], first_bit << i);
  }
}

namespace {

// `t` lies in 0..1 for every cut between finite points. A cut between
// points at opposite infinities has none (0 / 0): it keeps the inside
// point's colour instead of turning a not-a-number into an integer.
uint8_t Mix(uint8_t a, uint8_t b, float t) {
  if (std::isnan(t)) return a;
  // The result is truncated toward zero; for example, a = 200, b = 100 and t = 0.25 give 150 + 25
  // = 175.
  return uint8_t(int(float(a) * (1.0f - t) + float(b) * t));
}

void MixBytes(ColourBytes& out, const ColourBytes& a, const ColourBytes& b, float t) {
  out.unused = Mix(a.unused, b.unused, t);
  out.red = Mix(a.red, b.red, t);
  out.green = Mix(a.green, b.green, t);
  out.blue = Mix(a.blue, b.blue, t);
}

// Appends the point where the edge from inside point p to outside point q
// meets the plane; returns its index.
uint32_t AppendCut(SceneObject& mesh, uint32_t p, uint32_t q) {
  const float dp = mesh.plane_distances[p], dq = mesh.plane_distances[q];
  // p is inside (dp > 0) and q is not (dq <= 0), so dp - dq >= dp and t lies in (0, 1]. For
  // example, dp = 3 and dq = -1 give t = 0.75.
  const float t = dp / (dp - dq);
  const uint32_t n = mesh.working_point_count++;
  const Point &a = mesh.view_points[p], &b = mesh.view_points[q];
  // The new point starts with flags 0 and takes the surface index of the inside point.
  mesh.view_points[n] = {a.x * (1.0f - t) + b.x * t, a.y * (1.0f - t) + b.y * t,
                         a.z * (1.0f - t) + b.z * t, 0, a.surface};
  const TextureCoordinate &ta = mesh.texture_coordinates[p], &tb = mesh.texture_coordinates[q];
  mesh.texture_coordinates[n] = {ta.u * (1.0f - t) + tb.u * t, ta.v * (1.0f - t) + tb.v * t,
                                 0.0f, 0};
  const ColourRecord &ca = mesh.point_colours[p], &cb = mesh.point_colours[q];
  ColourRecord& c = mesh.point_colours[n];
  MixBytes(c.diffuse, ca.diffuse, cb.diffuse, t);
  MixBytes(c.specular, ca.specular, cb.specular, t);
  c.grey = Mix(ca.grey, cb.grey, t);
  for (int k = 0; k < 3; ++k) c.final_colour[k] = Mix(ca.final_colour[k], cb.final_colour[k], t);
  return n;
}

// True when `points` more points and `polygons` more Polygons stay below the
// mesh's capacities (the last place of each is never used).
bool HasRoom(const SceneObject& mesh, uint32_t points, uint32_t polygons) {
  // For example, with capacity 10, 8 points in use and 2 wanted, 10 < 10 fails, so there is no
  // room.
  return mesh.working_point_count + points < mesh.point_capacity &&
         mesh.working_polygon_count + polygons < mesh.polygon_capacity;
}

void AppendTriangle(SceneObject& mesh, uint32_t source, uint32_t a, uint32_t b, uint32_t c) {
  const uint32_t n = mesh.working_polygon_count++;
  // The piece copies the cut Polygon's surface, normal and colour record, so it shades like the
  // Polygon it replaces.
  mesh.polygons[n] = {{a, b, c}, 0, mesh.polygons[source].surface};
  mesh.polygon_normals[n] = mesh.polygon_normals[source];
  mesh.polygon_colours[n] = mesh.polygon_colours[source];
}

}  // namespace

void ClipAgainstPlane(SceneObject& mesh, const Plane& plane, uint32_t bit) {
  if (!mesh.view_points || !mesh.polygons || !mesh.plane_distances ||
      !mesh.texture_coordinates || !mesh.point_colours || !mesh.polygon_normals ||
      !mesh.polygon_colours) {
    return;
  }
  // Every working point is classified, including points appended for earlier planes.
  ClassifyPoints(plane, mesh.view_points, mesh.plane_distances, mesh.working_point_count, bit);
  const uint16_t flag = uint16_t(bit);
  auto outside = [&](uint32_t i) { return (mesh.view_points[i].flags & flag) != 0; };
  // This count is taken before the loop, so pieces appended against this plane lie past it and are
  // not cut again by the same plane.
  const uint32_t polygons = mesh.working_polygon_count;
  for (uint32_t n = 0; n < polygons; ++n) {
    Polygon& polygon = mesh.polygons[n];
    // A Polygon that is already hidden, by an earlier plane or by a bad index, is not cut again.
    if (polygon.flags != 0 || polygon.IsSinglePoint()) continue;
    const uint32_t* idx = polygon.points;
    // This count is read for each Polygon because AppendCut raises it.
    const uint32_t points = mesh.working_point_count;
    if (idx[0] >= points || idx[1] >= points || (!polygon.IsLine() && idx[2] >= points)) {
      polygon.flags |= flag;  // a Polygon naming a point that is not there
      continue;
    }
    if (polygon.IsLine()) {
      const bool out0 = outside(idx[0]), out1 = outside(idx[1]);
      if (!out0 && !out1) continue;
      polygon.flags |= flag;
      if (out0 && out1) continue;
      // This returns rather than continuing, so all later Polygons are left uncut for this plane.
      if (!HasRoom(mesh, 1, 1)) return;
      const uint32_t in = out0 ? idx[1] : idx[0], out = out0 ? idx[0] : idx[1];
      const uint32_t cut = AppendCut(mesh, in, out);
      const uint32_t line = mesh.working_polygon_count++;
      // kNoPoint as the third index keeps the piece a line.
      mesh.polygons[line] = {{in, cut, kNoPoint}, 0, polygon.surface};
      mesh.polygon_normals[line] = mesh.polygon_normals[n];
      mesh.polygon_colours[line] = mesh.polygon_colours[n];
      continue;
    }
    const bool out[3] = {outside(idx[0]), outside(idx[1]), outside(idx[2])};
    const int count = int(out[0]) + int(out[1]) + int(out[2]);
    if (count == 0) continue;
    polygon.flags |= flag;
    if (count == 3) continue;
    if (count == 2) {
      // The new triangle keeps the original winding: the inside point, the cut toward the next
      // point, then the cut toward the previous one.
      const int i = !out[0] ? 0 : (!out[1] ? 1 : 2);  // the inside point
      const uint32_t in = idx[i], next = idx[(i + 1) % 3], previous = idx[(i + 2) % 3];
      if (!HasRoom(mesh, 2, 1)) return;
      const uint32_t a = AppendCut(mesh, in, next);
      const uint32_t b = AppendCut(mesh, in, previous);
      AppendTriangle(mesh, n, in, a, b);
    } else {
      const int o = out[0] ? 0 : (out[1] ? 1 : 2);  // the outside point
      // The inside part is the quad before, a, b, after. It is split along the diagonal from after
      // to a, and both triangles keep the original winding.
      const uint32_t away = idx[o], before = idx[(o + 2) % 3], after = idx[(o + 1) % 3];
      if (!HasRoom(mesh, 2, 2)) return;
      const uint32_t a = AppendCut(mesh, before, away);
      const uint32_t b = AppendCut(mesh, after, away);
      AppendTriangle(mesh, n, before, a, after);
      AppendTriangle(mesh, n, after, a, b);
    }
  }
}

}  // namespace engine3d
