/*
 * Applies one matrix to whole lists of points or vectors, and tests points against a plane. Each
 * transform uses the first twelve elements of the matrix as three rows, with elements 3, 7 and 11
 * as the translation. ClassifyPoints stores each point's signed distance and marks the points on
 * or outside the plane with a clip bit.
 */
#include "engine3d/array_ops.h"

#include <algorithm>

namespace engine3d {

void TransformPoints(const Matrix4& m, const Point* source, Point* destination,
                     size_t count) {
  const float* e = m.m;
  for (size_t i = 0; i < count; ++i) {
    // x, y and z are read before anything is written, so an in-place transform still reads the old
    // values.
    const float x = source[i].x, y = source[i].y, z = source[i].z;
    destination[i].x = e[0] * x + e[1] * y + e[2] * z + e[3];
    destination[i].y = e[4] * x + e[5] * y + e[6] * z + e[7];
    destination[i].z = e[8] * x + e[9] * y + e[10] * z + e[11];
  }
}

void TransformVectors(const Matrix4& m, const Vector3* source,
                      Vector3* destination, size_t count) {
  const float* e = m.m;
  for (size_t i = 0; i < count; ++i) {
    const float x = source[i].x, y = source[i].y, z = source[i].z;
    destination[i].x = e[0] * x + e[1] * y + e[2] * z + e[3];
    destination[i].y = e[4] * x + e[5] * y + e[6] * z + e[7];
    destination[i].z = e[8] * x + e[9] * y + e[10] * z + e[11];
  }
}

void ClassifyPoints(const Plane& plane, Point* points, float* distances,
                    size_t count, uint32_t bit) {
  const Vector3 o = plane.point, n = plane.normal;
  // The bit lands in the fourth word of the record, whose low half is the
  // flags and high half the surface index.
  const uint16_t flag_bits = static_cast<uint16_t>(bit);
  // For a bit below 65536 the high half is 0, and the surface index is left unchanged.
  const uint16_t surface_bits = static_cast<uint16_t>(bit >> 16);
  for (size_t i = 0; i < count; ++i) {
    const float d = PlaneDistance(o, n, points[i]);
    distances[i] = d;
    // Bits are only ORed in, never cleared, so marks from earlier planes stay on the point.
    if (d <= 0.0f) {
      points[i].flags |= flag_bits;
      points[i].surface |= surface_bits;
    }
  }
}

bool PointInsidePlane(const Plane& plane, const Vector3& p) {
  // A distance of exactly 0 counts as inside here, while ClassifyPoints counts it as outside.
  return Dot(Difference(p, plane.point), plane.normal) >= 0.0f;
}


}  // namespace engine3d
