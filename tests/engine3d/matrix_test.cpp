// Matrix products, scaling, inverse rotation and the scale part.
#include <gtest/gtest.h>

#include "engine3d/matrix4.h"

namespace engine3d {
namespace {

void ExpectNear(const Vector3& a, const Vector3& b, float tolerance = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

Matrix4 RotatedAndMoved(float a1, float a2, float a3, float tx, float ty, float tz) {
  Matrix4 m;
  SetRotation(m, a1, a2, a3);
  m.m[3] = tx;
  m.m[7] = ty;
  m.m[11] = tz;
  return m;
}

TEST(TransformPoint, UsesTranslationInEntries3_7_11) {
  Matrix4 m;
  SetTranslation(m, 10, 20, 30);
  Vector3 p{1, 2, 3};
  TransformPoint(p, m);
  ExpectNear(p, {11, 22, 33}, 0);
}

TEST(Apply, EqualsTwoTransformsInTurn) {
  const Matrix4 m = RotatedAndMoved(10, 20, 30, 1, -2, 3);
  const Matrix4 n = RotatedAndMoved(-70, 5, 45, -4, 6, 100);
  const Vector3 start{3, -7, 11};

  Vector3 twice = start;
  TransformPoint(twice, m);
  TransformPoint(twice, n);

  Matrix4 both = m;
  Apply(both, n);
  Vector3 once = start;
  TransformPoint(once, both);

  ExpectNear(once, twice);
}

TEST(Product, PutsTheSecondOperandOnTheLeftEvenWhenTheResultAliases) {
  Matrix4 move;
  SetTranslation(move, 5, 0, 0);
  Matrix4 turn;
  SetRotation(turn, 0, 90, 0);  // x onto z

  // turn . move: moved first, then turned, so (0, 0, 0) ends at (0, 0, 5).
  Matrix4 r;
  Product(move, turn, r);
  Vector3 p{0, 0, 0};
  TransformPoint(p, r);
  ExpectNear(p, {0, 0, 5});

  // The same with the result written over an operand.
  Matrix4 a = move;
  Product(a, turn, a);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(a.m[i], r.m[i]) << i;
}

TEST(Scale, ScalesColumnsSoTheScaleActsFirst) {
  Matrix4 m = RotatedAndMoved(0, 90, 0, 1, 2, 3);
  Scale(m, 2, 3, 4);
  Vector3 p{1, 1, 1};  // scaled to (2, 3, 4), turned to (-4, 3, 2), moved
  TransformPoint(p, m);
  ExpectNear(p, {-3, 5, 5});
}

TEST(InverseRotation, UndoesTheRotationAndDropsTheTranslation) {
  Matrix4 m = RotatedAndMoved(25, -60, 140, 9, 9, 9);
  m.m[12] = 5;  // never part of a built matrix, but must be reset too
  Matrix4 inverse = m;
  InverseRotation(inverse);
  for (int entry : {3, 7, 11, 12, 13, 14}) EXPECT_EQ(inverse.m[entry], 0.0f);
  EXPECT_EQ(inverse.m[15], 1.0f);

  m.m[3] = m.m[7] = m.m[11] = m.m[12] = 0;
  Vector3 p{1, 2, 3};
  TransformPoint(p, m);
  TransformPoint(p, inverse);
  ExpectNear(p, {1, 2, 3});
}

struct ScalePartCase {
  const char* what;
  float sx, sy, sz;
  float a1, a2, a3;
  Vector3 expected;  // the diagonal
};

class ScalePartTest : public ::testing::TestWithParam<ScalePartCase> {};

TEST_P(ScalePartTest, KeepsTheRowLengths) {
  const ScalePartCase& c = GetParam();
  Matrix4 m = RotatedAndMoved(c.a1, c.a2, c.a3, 4, 5, 6);
  Scale(m, c.sx, c.sy, c.sz);
  ScalePart(m);
  ExpectNear({m.m[0], m.m[5], m.m[10]}, c.expected);
  for (int i = 0; i < 16; ++i) {
    if (i != 0 && i != 5 && i != 10 && i != 15) {
      EXPECT_EQ(m.m[i], 0.0f) << c.what << " " << i;
    }
  }
  EXPECT_EQ(m.m[15], 1.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScalePartTest,
    ::testing::Values(
        ScalePartCase{"uniform scale comes back whole", 2, 2, 2, 33, -71, 12, {2, 2, 2}},
        ScalePartCase{"non-uniform scale without rotation", 2, 3, 4, 0, 0, 0, {2, 3, 4}},
        // Turned 90 degrees about y, row 0 is (0, 0, -4), row 2 is (2, 0, 0):
        // the row lengths, not the scale factors in their columns' order.
        ScalePartCase{"non-uniform scale gives row lengths", 2, 3, 4, 0, 90, 0, {4, 3, 2}},
        // Turned 45 degrees about z, rows 0 and 1 each mix x and y.
        ScalePartCase{"non-uniform scale mixed by a rotation", 2, 4, 1, 0, 0, 45,
                      {3.1622777f, 3.1622777f, 1}}));

}  // namespace
}  // namespace engine3d
