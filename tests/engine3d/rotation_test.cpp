// Rotation matrices from three angles in degrees.
#include <gtest/gtest.h>

#include <cmath>

#include "engine3d/matrix4.h"

namespace engine3d {
namespace {

// The shortened pi leaves sines and cosines a few millionths off.
constexpr float kRounding = 1e-5f;

struct RotationCase {
  const char* what;
  float a1, a2, a3;
  Vector3 in, out;
};

class SetRotationTest : public ::testing::TestWithParam<RotationCase> {};

TEST_P(SetRotationTest, TurnsPoint) {
  const RotationCase& c = GetParam();
  Matrix4 m;
  SetRotation(m, c.a1, c.a2, c.a3);
  Vector3 p = c.in;
  TransformPoint(p, m);
  EXPECT_NEAR(p.x, c.out.x, kRounding) << c.what;
  EXPECT_NEAR(p.y, c.out.y, kRounding) << c.what;
  EXPECT_NEAR(p.z, c.out.z, kRounding) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SetRotationTest,
    ::testing::Values(
        RotationCase{"second angle turns x onto z", 0, 90, 0, {1, 0, 0}, {0, 0, 1}},
        RotationCase{"second angle turns z onto -x", 0, 90, 0, {0, 0, 1}, {-1, 0, 0}},
        RotationCase{"third angle is negated: +90 turns x onto y", 0, 0, 90, {1, 0, 0}, {0, 1, 0}},
        RotationCase{"third angle is negated: -90 turns x onto -y", 0, 0, -90, {1, 0, 0}, {0, -1, 0}},
        RotationCase{"first angle turns y onto z", 90, 0, 0, {0, 1, 0}, {0, 0, -1}},
        RotationCase{"first angle turns z onto y", 90, 0, 0, {0, 0, 1}, {0, 1, 0}},
        // z first (x onto y), then x (y onto -z), then y (-z onto x).
        RotationCase{"order is z, then x, then y", 90, 90, 90, {1, 0, 0}, {1, 0, 0}},
        // z first (y onto -x), then x (-x stays), then y (-x onto -z).
        RotationCase{"order is z, then x, then y (second axis)", 90, 90, 90, {0, 1, 0}, {0, 0, -1}},
        RotationCase{"zero angles are the identity", 0, 0, 0, {3, -4, 5}, {3, -4, 5}}));

TEST(SetRotation, UsesTheShortenedPi) {
  // A half turn with pi taken as 3.141592 leaves sin at about 6.5e-7
  // instead of the float rounding of the exact value.
  Matrix4 m;
  SetRotation(m, 0, 180, 0);
  EXPECT_FLOAT_EQ(m.m[2], -static_cast<float>(std::sin(3.141592)));
  EXPECT_FLOAT_EQ(m.m[0], static_cast<float>(std::cos(3.141592)));
}

TEST(SetRotation, HasNoTranslationAndAUnitFourthRow) {
  Matrix4 m;
  SetTranslation(m, 7, 8, 9);
  SetRotation(m, 31, -47, 113);
  for (int entry : {3, 7, 11, 12, 13, 14}) EXPECT_EQ(m.m[entry], 0.0f) << entry;
  EXPECT_EQ(m.m[15], 1.0f);
}

}  // namespace
}  // namespace engine3d
