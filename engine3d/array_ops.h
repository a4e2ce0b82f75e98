// Operations over whole point lists, clipping planes and colour bytes.
//
// The two transforms and the classification run once per mesh per frame over
// every point (and again for each clipping plane), so they are tight loops
// over the records with no call per point.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "engine3d/matrix4.h"
#include "engine3d/point.h"
#include "engine3d/vector3.h"

namespace engine3d {

// A point on the plane and the plane's normal; the side the normal points
// into is the inside.
struct Plane {
  Vector3 point;
  Vector3 normal;
};

// Four bytes in memory order unused, red, green, blue. (A frame pixel has the
// opposite order: blue, green, red, fourth byte.)
struct ColourBytes {
  uint8_t unused = 0;
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
};

// destination[i] x, y, z := M source[i] x, y, z; the destination's flags and
// surface are left as they were. Source and destination may be the same.
void TransformPoints(const Matrix4& m, const Point* source, Point* destination,
                     size_t count);

// The same over plain vectors (with the translation, like TransformPoint).
void TransformVectors(const Matrix4& m, const Vector3* source,
                      Vector3* destination, size_t count);

// distances[i] := (P - plane point) . plane normal; when that is <= 0 (on or
// outside the plane) the bit is ORed into the point's flags word.
void ClassifyPoints(const Plane& plane, Point* points, float* distances,
                    size_t count, uint32_t bit);

// The signed distance ClassifyPoints finds for a point: (p - o) . n for the
// plane through o with normal n; the point is outside when it is 0 or less.
inline float PlaneDistance(const Vector3& o, const Vector3& n, const Point& p) {
  return (p.x - o.x) * n.x + (p.y - o.y) * n.y + (p.z - o.z) * n.z;
}

// True when p lies on the plane or inside it.
bool PointInsidePlane(const Plane& plane, const Vector3& p);

// Byte k := min(255, byte k + ak), for the four bytes in memory order.
inline void AddColour(ColourBytes& colour, int a0, int a1, int a2, int a3) {
  // Adding a negative amount is not part of the contract; the floor of 0
  // only keeps the byte from wrapping if someone does.
  auto add = [](uint8_t& byte, int amount) {
    byte = static_cast<uint8_t>(std::clamp(byte + amount, 0, 255));
  };
  add(colour.unused, a0);
  add(colour.red, a1);
  add(colour.green, a2);
  add(colour.blue, a3);
}

}  // namespace engine3d
