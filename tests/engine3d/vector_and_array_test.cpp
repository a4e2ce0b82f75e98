// Vector helpers and the operations over point lists, planes and colours.
#include <gtest/gtest.h>

#include <cmath>

#include "engine3d/array_ops.h"

namespace engine3d {
namespace {

// Worked values: x cross y gives z. 4 - 10 + 18 is 12. sqrt(9 + 16 + 144) is 13. (0, 3, 4) divided
// by 5 gives 0.6 and 0.8.
TEST(Vector3Ops, CrossDotLengthNormalise) {
  const Vector3 c = Cross({1, 0, 0}, {0, 1, 0});
  EXPECT_EQ(c.z, 1.0f);
  EXPECT_EQ(Dot({1, 2, 3}, {4, -5, 6}), 12.0f);
  EXPECT_EQ(Length({3, 4, 12}), 13.0f);
  Vector3 v{0, 3, 4};
  Normalise(v);
  EXPECT_FLOAT_EQ(v.y, 0.6f);
  EXPECT_FLOAT_EQ(v.z, 0.8f);
}

// A zero vector has length 0, and 0 / 0 gives NaN in every component.
TEST(Vector3Ops, NormalisingZeroGivesNonNumbers) {
  Vector3 v{0, 0, 0};
  Normalise(v);
  EXPECT_TRUE(std::isnan(v.x) && std::isnan(v.y) && std::isnan(v.z));
}

// Normalising divides all three components at once where the processor can:
// each result must be the quotient that dividing that component alone gives.
TEST(Vector3Ops, NormaliseGivesTheQuotientsOfSingleDivisions) {
  // A fixed seed makes any failing vector repeat on every run. The scaled values lie within about
  // ±2147.
  uint32_t state = 12345u;
  auto next = [&] {
    state = state * 1664525u + 1013904223u;
    return float(int32_t(state)) * 1.0e-6f;
  };
  for (int i = 0; i < 1000; ++i) {
    Vector3 v{next(), next(), next()};
    if (i % 3 == 0) v.z *= 1.0e-30f;  // tiny and denormal components
    // Storing the length in a volatile float forces it to single precision, so each expected
    // quotient uses the same rounded length that Normalise divides by.
    const volatile float length = Length(v);
    const Vector3 expected{v.x / length, v.y / length, v.z / length};
    Normalise(v);
    EXPECT_EQ(v.x, expected.x);
    EXPECT_EQ(v.y, expected.y);
    EXPECT_EQ(v.z, expected.z);
  }
}

// Mirroring (2, -2, 0) in the plane with normal y gives (2, 2, 0), which normalises to sqrt(0.5)
// in x and y.
TEST(Vector3Ops, ReflectMirrorsAndNormalises) {
  Vector3 v{2, -2, 0};
  Reflect(v, {0, 1, 0});
  EXPECT_FLOAT_EQ(v.x, std::sqrt(0.5f));
  EXPECT_FLOAT_EQ(v.y, std::sqrt(0.5f));
  EXPECT_EQ(v.z, 0.0f);
}

// The translation (1, 2, 3) takes (1, 1, 1) to (2, 3, 4) and z 5 to 8. The destination's flags and
// surface must survive the write.
TEST(TransformPoints, LeavesTheDestinationFourthWord) {
  Matrix4 m;
  SetTranslation(m, 1, 2, 3);
  const Point source[2] = {{1, 1, 1, 0x1111, 0x2222}, {-1, 0, 5, 0x3333, 0x4444}};
  Point destination[2] = {{0, 0, 0, 0xAAAA, 0xBBBB}, {0, 0, 0, 0xCCCC, 0xDDDD}};
  TransformPoints(m, source, destination, 2);
  EXPECT_EQ(destination[0].x, 2.0f);
  EXPECT_EQ(destination[1].z, 8.0f);
  EXPECT_EQ(destination[0].flags, 0xAAAA);
  EXPECT_EQ(destination[0].surface, 0xBBBB);
  EXPECT_EQ(destination[1].flags, 0xCCCC);
  EXPECT_EQ(destination[1].surface, 0xDDDD);
}

// Rotating 90 degrees about y turns (1, 0, 0) into a z of 1, and the 10 put in m[11] is added to
// reach 11.
TEST(TransformVectors, IncludesTheTranslation) {
  Matrix4 m;
  SetRotation(m, 0, 90, 0);
  m.m[11] = 10;
  const Vector3 source[1] = {{1, 0, 0}};
  Vector3 destination[1];
  TransformVectors(m, source, destination, 1);
  EXPECT_NEAR(destination[0].z, 11.0f, 1e-5f);
}

// The distance is dot(normal, p - point): 3 - 1 = 2, 1 - 1 = 0 and -2 - 1 = -3. The 0x10 bit is
// OR-ed into the flags, keeping 0x0001 and the surface.
TEST(ClassifyPoints, SetsTheBitOnAndOutsideThePlane) {
  // The plane z = 1 facing +z: the inside is z > 1.
  const Plane plane{{0, 0, 1}, {0, 0, 1}};
  Point points[3] = {{0, 0, 3, 0x0001, 7}, {5, 5, 1, 0, 7}, {0, 0, -2, 0, 7}};
  float distances[3] = {};
  ClassifyPoints(plane, points, distances, 3, 0x10);
  EXPECT_EQ(distances[0], 2.0f);
  EXPECT_EQ(distances[1], 0.0f);
  EXPECT_EQ(distances[2], -3.0f);
  EXPECT_EQ(points[0].flags, 0x0001);  // inside: untouched
  EXPECT_EQ(points[1].flags, 0x0010);  // d = 0 counts as outside
  EXPECT_EQ(points[2].flags, 0x0010);
  EXPECT_EQ(points[2].surface, 7);
}

// With the plane at y 2 facing -y, y 1 lies at distance +1 and counts as inside, y 2 lies on the
// plane and also counts, while y 3 lies outside.
TEST(PointInsidePlane, CountsThePlaneItselfAsInside) {
  const Plane plane{{0, 2, 0}, {0, -1, 0}};
  EXPECT_TRUE(PointInsidePlane(plane, {9, 2, 9}));
  EXPECT_TRUE(PointInsidePlane(plane, {0, 1, 0}));
  EXPECT_FALSE(PointInsidePlane(plane, {0, 3, 0}));
}

// The bytes are in the order unused, red, green, blue. 10 + 5 gives 15, while 200 + 100 and 255 +
// 1 both cap at 255.
TEST(AddColour, SaturatesEachByteAt255) {
  ColourBytes colour{10, 200, 255, 0};
  AddColour(colour, 5, 100, 1, 255);
  EXPECT_EQ(colour.unused, 15);
  EXPECT_EQ(colour.red, 255);
  EXPECT_EQ(colour.green, 255);
  EXPECT_EQ(colour.blue, 255);
}

}  // namespace
}  // namespace engine3d
