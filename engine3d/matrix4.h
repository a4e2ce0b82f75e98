// Matrix4: sixteen floats, row-major (entry 4 r + c is row r, column c).
//
// Points are column vectors and transform as p' = M p, so the translation
// sits in entries 3, 7 and 11. Every matrix built here keeps the fourth row
// 0, 0, 0, 1; the point transforms never read it.
#pragma once

#include "engine3d/vector3.h"

namespace engine3d {

struct Matrix4 {
  float m[16] = {1, 0, 0, 0,  //
                 0, 1, 0, 0,  //
                 0, 0, 1, 0,  //
                 0, 0, 0, 1};
};

// Degrees to radians with the shortened pi 3.141592 that every stored angle
// was authored against (not the exact pi / 180).
inline constexpr double kDegreesToRadians = 0.01745328888888889;

// p := M p (with the translation).
void TransformPoint(Vector3& p, const Matrix4& m);

// Identity with the translation (tx, ty, tz).
void SetTranslation(Matrix4& m, float tx, float ty, float tz);

// result := b . a (b on the left: b acts after a on a point). Works through a
// temporary, so result may also be a or b.
void Product(const Matrix4& a, const Matrix4& b, Matrix4& result);

// m := n . m, that is, n acts after m on a point.
void Apply(Matrix4& m, const Matrix4& n);

// m := m . diag(sx, sy, sz, 1): columns 0, 1, 2 of rows 0 to 2 are scaled.
void Scale(Matrix4& m, float sx, float sy, float sz);

// m := Ry(a2) . Rx(a1) . Rz(-a3), angles in degrees: a point is turned about
// z by the negated third angle, then about x by the first, then about y by
// the second. The elementary rotations are
//   Rx(t): (1, 0, 0), (0, c, s), (0, -s, c)
//   Ry(t): (c, 0, -s), (0, 1, 0), (s, 0, c)
//   Rz(t): (c, s, 0), (-s, c, 0), (0, 0, 1)
void SetRotation(Matrix4& m, float a1, float a2, float a3);

// Transposes the 3 x 3 part; the translation and entries 12 to 14 become 0,
// entry 15 becomes 1.
void InverseRotation(Matrix4& m);

// m becomes diag(|row 0|, |row 1|, |row 2|, 1), the lengths taken over the
// first three entries of each row as m was. For a rotation times a uniform
// scale that is the scale; for a non-uniform scale it is the row lengths.
void ScalePart(Matrix4& m);

}  // namespace engine3d
