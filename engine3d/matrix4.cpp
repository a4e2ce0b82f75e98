/*
 * Builds and applies the row-major affine matrices of matrix4.h. SetRotation composes its three
 * elementary turns through Apply, and Apply goes through Product's temporary, so a step may write
 * into the matrix it reads; the other functions set or edit entries in place.
 */
#include "engine3d/matrix4.h"

#include <cmath>

namespace engine3d {

void TransformPoint(Vector3& p, const Matrix4& m) {
  const float* e = m.m;
  // The input is copied because p is overwritten one component at a time; without the copy the y
  // and z rows would read the new x.
  const Vector3 q = p;
  p.x = e[0] * q.x + e[1] * q.y + e[2] * q.z + e[3];
  p.y = e[4] * q.x + e[5] * q.y + e[6] * q.z + e[7];
  p.z = e[8] * q.x + e[9] * q.y + e[10] * q.z + e[11];
}

void SetTranslation(Matrix4& m, float tx, float ty, float tz) {
  m = Matrix4{};
  m.m[3] = tx;
  m.m[7] = ty;
  m.m[11] = tz;
}

void Product(const Matrix4& a, const Matrix4& b, Matrix4& result) {
  Matrix4 temporary;
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 4; ++column) {
      float sum = 0.0f;
      for (int k = 0; k < 4; ++k) {
        // Row of b times column of a puts b on the left. With a as a translation by 1 and b as a
        // uniform scale by 2, the origin goes first to 1 and then to 2.
        sum += b.m[row * 4 + k] * a.m[k * 4 + column];
      }
      temporary.m[row * 4 + column] = sum;
    }
  }
  result = temporary;
}

void Apply(Matrix4& m, const Matrix4& n) { Product(m, n, m); }

void Scale(Matrix4& m, float sx, float sy, float sz) {
  for (int row = 0; row < 3; ++row) {
    m.m[row * 4 + 0] *= sx;
    m.m[row * 4 + 1] *= sy;
    m.m[row * 4 + 2] *= sz;
  }
}

void SetRotation(Matrix4& m, float a1, float a2, float a3) {
  const float c1 = static_cast<float>(std::cos(a1 * kDegreesToRadians));
  const float s1 = static_cast<float>(std::sin(a1 * kDegreesToRadians));
  const float c2 = static_cast<float>(std::cos(a2 * kDegreesToRadians));
  const float s2 = static_cast<float>(std::sin(a2 * kDegreesToRadians));
  // The third angle turns the other way round.
  const float c3 = static_cast<float>(std::cos(-a3 * kDegreesToRadians));
  const float s3 = static_cast<float>(std::sin(-a3 * kDegreesToRadians));

  Matrix4 rx;
  rx.m[5] = c1;
  rx.m[6] = s1;
  rx.m[9] = -s1;
  rx.m[10] = c1;
  Matrix4 ry;
  ry.m[0] = c2;
  ry.m[2] = -s2;
  ry.m[8] = s2;
  ry.m[10] = c2;
  Matrix4 rz;
  rz.m[0] = c3;
  rz.m[1] = s3;
  rz.m[4] = -s3;
  rz.m[5] = c3;

  // rz acts first: Apply puts rx and then ry to its left, which gives Ry . Rx . Rz.
  m = rz;
  Apply(m, rx);
  Apply(m, ry);
}

void InverseRotation(Matrix4& m) {
  float* e = m.m;
  const float m1 = e[1], m2 = e[2], m6 = e[6];
  e[1] = e[4];
  e[2] = e[8];
  e[6] = e[9];
  e[4] = m1;
  e[8] = m2;
  e[9] = m6;
  // The transpose is the inverse only while the 3 x 3 part is orthonormal, as one from SetRotation
  // is; a scaled part is not inverted.
  e[3] = e[7] = e[11] = 0.0f;
  e[12] = e[13] = e[14] = 0.0f;
  e[15] = 1.0f;
}

void ScalePart(Matrix4& m) {
  const float* e = m.m;
  const float x = Length({e[0], e[1], e[2]});
  const float y = Length({e[4], e[5], e[6]});
  const float z = Length({e[8], e[9], e[10]});
  m = Matrix4{};
  m.m[0] = x;
  m.m[5] = y;
  m.m[10] = z;
}

}  // namespace engine3d
