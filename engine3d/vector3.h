// Vector3: three floats for positions, directions and normals.
//
// Space is x to the right, y downwards and z forwards (away from the viewer).
#pragma once

namespace engine3d {

struct Vector3 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
};

float Length(const Vector3& v);

// Divides each component by the length. A zero vector becomes non-numbers:
// callers that can meet one substitute a default first.
void Normalise(Vector3& v);

float Dot(const Vector3& a, const Vector3& b);
Vector3 Cross(const Vector3& a, const Vector3& b);
Vector3 Sum(const Vector3& a, const Vector3& b);
Vector3 Difference(const Vector3& a, const Vector3& b);

// v := v - 2 (v . n) n, then normalised; n is expected to be of unit length.
void Reflect(Vector3& v, const Vector3& n);

}  // namespace engine3d
