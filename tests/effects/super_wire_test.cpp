// The super wire's frame maths: where its points land and which texel each
// vertex takes from the environment map; WirePart's answer to code 208.
#include <gtest/gtest.h>

#include "effects/super_wire.h"
#include "music/sync.h"
#include "tests/support/timed_sync.h"

namespace effects {
namespace {

TEST(SuperWire, TheObjectOriginLandsOnTheFrameCentre) {
  engine3d::Point origin;  // (0, 0, 0): any turn and scale keep it there
  ProjectWirePoint(origin);
  const engine3d::TriangleVertex vertex = WireVertex(origin, {0.0f, 0.0f, 1.0f});
  EXPECT_FLOAT_EQ(vertex.x, 200.0f);
  EXPECT_FLOAT_EQ(vertex.y, 150.0f);
}

TEST(SuperWire, PerspectiveIs512OverZPlus190) {
  engine3d::Point p{19.0f, -38.0f, 66.0f};  // 512 / 256 = 2
  ProjectWirePoint(p);
  EXPECT_FLOAT_EQ(p.x, 38.0f);
  EXPECT_FLOAT_EQ(p.y, -76.0f);
  EXPECT_FLOAT_EQ(p.z, 66.0f);
}

TEST(SuperWire, TheTurnedNormalPicksTheTexel) {
  struct Case {
    engine3d::Vector3 normal;
    float u, v;
  };
  for (const Case& c : {Case{{0, 0, 1}, 128, 128}, Case{{0, 0, -1}, 128, 128},
                        Case{{1, 0, 0}, 248, 128}, Case{{0, -1, 0}, 128, 8},
                        Case{{0.5f, 0.5f, 0.7071f}, 188, 188}}) {
    const engine3d::TriangleVertex vertex = WireVertex({}, c.normal);
    EXPECT_FLOAT_EQ(vertex.component[0], c.u);
    EXPECT_FLOAT_EQ(vertex.component[1], c.v);
  }
}

TEST(WirePart, EachCode208FlashesAndJumpsAHundredUnits) {
  test_support::TimedSync sync;
  music::SetSyncSource(&sync);
  sync.heard_at = {{208, 0}, {208, 0}};
  WirePartState state;
  EXPECT_EQ(state.flash_time, 0);  // opens with a full flash
  PollWireJump(state, 33.9f);
  EXPECT_EQ(state.flash_time, 33);
  EXPECT_FLOAT_EQ(state.time_offset, 100.0f);
  PollWireJump(state, 70.0f);
  PollWireJump(state, 80.0f);
  EXPECT_EQ(state.flash_time, 70);
  EXPECT_FLOAT_EQ(state.time_offset, 200.0f);
  music::SetSyncSource(nullptr);
}

}  // namespace
}  // namespace effects
