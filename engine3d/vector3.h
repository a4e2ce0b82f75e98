// Vector3: three floats for positions, directions and normals.
//
// Space is x to the right, y downwards and z forwards (away from the viewer).
#pragma once

#include <cmath>

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

namespace engine3d {

struct Vector3 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
};

// Defined here so that the per-point loops of lighting and clipping inline
// them.

inline float Length(const Vector3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// Divides each component by the length. A zero vector becomes non-numbers:
// callers that can meet one substitute a default first.
inline void Normalise(Vector3& v) {
  const float length = Length(v);
#if defined(__SSE2__)
  // The three quotients in one vector division: each lane is the same
  // correctly rounded quotient, without waiting for one division after
  // another.
  const __m128 q = _mm_div_ps(_mm_setr_ps(v.x, v.y, v.z, 1.0f), _mm_set1_ps(length));
  v = {_mm_cvtss_f32(q), _mm_cvtss_f32(_mm_shuffle_ps(q, q, 1)),
       _mm_cvtss_f32(_mm_shuffle_ps(q, q, 2))};
#else
  v.x /= length;
  v.y /= length;
  v.z /= length;
#endif
}

inline float Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

inline Vector3 Cross(const Vector3& a, const Vector3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

inline Vector3 Sum(const Vector3& a, const Vector3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

inline Vector3 Difference(const Vector3& a, const Vector3& b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}

// v := v - 2 (v . n) n, then normalised; n is expected to be of unit length.
inline void Reflect(Vector3& v, const Vector3& n) {
  const float twice_dot = 2.0f * Dot(v, n);
  v.x -= twice_dot * n.x;
  v.y -= twice_dot * n.y;
  v.z -= twice_dot * n.z;
  Normalise(v);
}

}  // namespace engine3d
