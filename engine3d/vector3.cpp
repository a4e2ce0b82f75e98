/*
 * Out-of-line definitions of the vector helpers: length, normalising, dot and cross products, sum,
 * difference and reflection. Reflect builds on Dot and Normalise, so its result is always unit
 * length unless the reflected vector is zero.
 */
#include "engine3d/vector3.h"

#include <cmath>

namespace engine3d {

float Length(const Vector3& v) {
  return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

void Normalise(Vector3& v) {
  const float length = Length(v);
  v.x /= length;
  v.y /= length;
  v.z /= length;
}

float Dot(const Vector3& a, const Vector3& b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}

Vector3 Cross(const Vector3& a, const Vector3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

Vector3 Sum(const Vector3& a, const Vector3& b) {
  return {a.x + b.x, a.y + b.y, a.z + b.z};
}

Vector3 Difference(const Vector3& a, const Vector3& b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}

// Worked example with unit n: v (1, 1, 0), n (0, 1, 0) gives a dot of 1, so v becomes (1, -1, 0),
// then about (0.707, -0.707, 0) once normalised.
void Reflect(Vector3& v, const Vector3& n) {
  const float twice_dot = 2.0f * Dot(v, n);
  v.x -= twice_dot * n.x;
  v.y -= twice_dot * n.y;
  v.z -= twice_dot * n.z;
  Normalise(v);
}

}  // namespace engine3d
