// Envelope evaluation: linear and spline segments, the end behaviours and the
// cases a well-made file never holds.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "scenefiles/envelope.h"

namespace scenefiles {
namespace {

using engine3d::Envelope;
using engine3d::EnvelopeKey;

struct Keys {
  std::vector<EnvelopeKey> keys;
  Envelope envelope{};
  Keys(std::initializer_list<std::pair<int, float>> frames_values, bool linear, uint32_t end) {
    for (auto [frame, value] : frames_values) {
      EnvelopeKey key{};
      key.frame = frame;
      key.value = {value, -value, 0.0f};
      key.linear = linear ? 1 : 0;
      keys.push_back(key);
    }
    envelope.keys = keys.data();
    envelope.key_count = uint32_t(keys.size());
    envelope.end_behaviour = end;
  }
  float At(float t, float reset = 0.0f) {
    EvaluateEnvelope(envelope, t, reset);
    return envelope.value.x;
  }
};

TEST(Envelope, TwoKeysWithEachEndBehaviour) {
  struct Case {
    bool linear;
    uint32_t end;
    float t;
    float expected;
  } cases[] = {
      {true, 1, 5, 5},   {true, 1, 15, 10},  {true, 0, 15, -7},  {true, 2, 15, 5},
      {true, 2, 25, 5},  {true, 2, 10, 10},  {true, 1, 0, 0},    {true, 1, -5, -5},
      {false, 1, 5, 5},  {false, 1, 2.5f, 2.5f}, {false, 2, 25, 5}, {false, 0, 11, -7},
      {false, 1, 15, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.linear ? "linear" : "spline") << " end " << c.end
                                    << " t " << c.t);
    Keys k({{0, 0}, {10, 10}}, c.linear, c.end);
    EXPECT_NEAR(k.At(c.t, -7.0f), c.expected, 1e-5);
    if (c.expected != -7.0f) {
      EXPECT_NEAR(k.envelope.value.y, -c.expected, 1e-5);
    }
  }
}

TEST(Envelope, NoKeysAndOneKey) {
  Keys none({}, true, 1);
  EXPECT_EQ(none.At(3.0f, 1.0f), 0.0f);
  for (uint32_t end : {0, 1, 2}) {
    Keys one({{5, 4.0f}}, false, end);
    for (float t : {-100.0f, 0.0f, 5.0f, 1e6f}) EXPECT_EQ(one.At(t, 9.0f), 4.0f) << t;
  }
}

TEST(Envelope, SplineThroughThreeKeysHitsEveryKey) {
  Keys k({{0, 0}, {10, 20}, {30, -5}}, false, 1);
  EXPECT_NEAR(k.At(0), 0.0f, 1e-5);
  EXPECT_NEAR(k.At(10), 20.0f, 1e-5);
  EXPECT_NEAR(k.At(30), -5.0f, 1e-5);
  // Between keys the curve overshoots the straight line towards the turn.
  EXPECT_GT(k.At(9), 18.0f);
}

TEST(Envelope, FirstKeyRuleIsOnTheFrameNotTheIndex) {
  // With tension 0 and the first key on frame 0 the outgoing tangent is delta;
  // with the first key on frame 5 it is b0 delta (kp is k0), the same here,
  // but continuity tells them apart.
  Keys at0({{0, 0}, {10, 10}, {20, 0}}, false, 1);
  Keys at5({{5, 0}, {15, 10}, {25, 0}}, false, 1);
  at0.keys[0].continuity = at5.keys[0].continuity = 0.5f;
  const float from0 = at0.At(2.0f);
  const float from5 = at5.At(7.0f);
  // frame 0: T0 = (a0 + b0) delta / 2 = delta; frame 5: T0 = b0 delta = delta / 2.
  EXPECT_GT(from0, from5);
  const double u = 0.2;
  const double h2 = 3 * u * u - 2 * u * u * u, h3 = u * u * u - 2 * u * u + u,
               h4 = u * u * u - u * u;
  const double t1 = (10.0 * 1.0 + 1.0 * -10.0) * 10.0 / 20.0;  // a1 = b1 = 1
  EXPECT_NEAR(from5, h2 * 10 + h3 * 5.0 + h4 * t1, 1e-4);
  EXPECT_NEAR(from0, h2 * 10 + h3 * 10.0 + h4 * t1, 1e-4);
}

TEST(Envelope, DegenerateKeysGiveDefinedValues) {
  Keys same_frame({{0, 1}, {0, 2}}, false, 1);
  EXPECT_EQ(same_frame.At(0.0f), 2.0f);
  EXPECT_EQ(same_frame.At(3.0f), 2.0f);
  Keys repeat_at_zero({{-10, 1}, {0, 3}}, true, 2);
  EXPECT_EQ(repeat_at_zero.At(50.0f), 3.0f) << "held, never looping";
  Keys far_repeat({{0, 0}, {10, 10}}, true, 2);
  EXPECT_NEAR(far_repeat.At(1e7f + 5.0f), 5.0f, 1e-3);
  // Far times end at once and land where the subtractions would (the fuzzer
  // found 3e38 with a last key at frame 3 running for ever).
  Keys odd_repeat({{0, 0}, {3, 3}}, true, 2);
  EXPECT_NEAR(odd_repeat.At(7.5f), 1.5f, 1e-6);
  EXPECT_EQ(odd_repeat.At(9.0f), 3.0f) << "a whole number of loops ends on the last key";
  for (const float far : {1e20f, 3e38f, std::nextafter(INFINITY, 0.0f)}) {
    const float value = odd_repeat.At(far);
    EXPECT_GE(value, 0.0f) << far;
    EXPECT_LE(value, 3.0f) << far;
  }
  odd_repeat.At(INFINITY);  // ends too
  Keys middle_twins({{0, 0}, {5, 1}, {5, 2}, {10, 3}}, false, 1);
  EXPECT_TRUE(std::isfinite(middle_twins.At(5.0f)));
  EXPECT_TRUE(std::isfinite(middle_twins.At(7.0f)));
}

TEST(Envelope, SetConstantKeepsOneKey) {
  Keys k({{0, 0}, {10, 10}}, true, 0);
  SetConstant(k.envelope, 1, 2, 3);
  EXPECT_EQ(k.envelope.key_count, 1u);
  k.At(99.0f);
  EXPECT_EQ(k.envelope.value.x, 1.0f);
  EXPECT_EQ(k.envelope.value.y, 2.0f);
  EXPECT_EQ(k.envelope.value.z, 3.0f);
}

}  // namespace
}  // namespace scenefiles
