// The mesh effects' parts run as the timeline runs them: headless, on the
// virtual clock, with the music's sync codes scripted. Frames come at 60 a
// second; a part that polls its end code after presenting ends with the
// frame whose presentation moved the clock past the code.
#include <gtest/gtest.h>

#include "display/display.h"
#include "effects/metaballs.h"
#include "effects/super_wire.h"
#include "engine3d/scene.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "display/frame_buffer.h"
#include "display/frame_loop.h"
#include "music/sync.h"
#include "tests/support/headless_part.h"
#include "tests/support/timed_sync.h"

namespace effects {
namespace {

using test_support::TimedSync;

class MeshPartRun : public test_support::HeadlessPart {};

TEST_F(MeshPartRun, BlobPartEndsOnCode7EvenWithTheOverlayOn) {
  MetaballsSetUp();
  // A 240 left from the opening is drained; 224 turns the overlay on.
  sync_.heard_at = {{240, start_ms_}, {224, start_ms_ + 100}, {7, start_ms_ + 500}};
  int32_t result = -1;
  EXPECT_EQ(FramesOf([&] { result = BlobPart(); }), 30u);
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(sync_.heard_at.empty());
  ASSERT_NE(BlobMesh(), nullptr);
  EXPECT_GT(BlobMesh()->polygon_count, 0u);
}

TEST_F(MeshPartRun, BlobPartEndsOnEscape) {
  platform::headless::SetEscapeHeld(true);
  int32_t result = 0;
  EXPECT_EQ(FramesOf([&] { result = BlobPart(); }), 1u);
  EXPECT_NE(result, 0);
}

TEST_F(MeshPartRun, WirePartDrainsItsCodesAndEndsOnCode10) {
  SuperWireSetUp();  // no data here: the mesh stays empty and nothing is drawn
  // Leftovers of all three codes are drained; a 208 during the part jumps.
  sync_.heard_at = {{240, start_ms_}, {208, start_ms_}, {10, start_ms_},
                    {208, start_ms_ + 200}, {10, start_ms_ + 500}};
  int32_t result = -1;
  EXPECT_EQ(FramesOf([&] { result = WirePart(); }), 30u);
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(sync_.heard_at.empty());
}

TEST(BlobOverlay, EachCode224TogglesAndFlashes) {
  TimedSync sync;
  music::SetSyncSource(&sync);
  sync.heard_at = {{224, 0}, {224, 0}};
  BlobPartState state;
  EXPECT_EQ(state.flash_time, -100);
  PollBlobOverlay(state, 12.7f);
  EXPECT_TRUE(state.overlay);
  EXPECT_EQ(state.flash_time, 12);
  PollBlobOverlay(state, 40.2f);
  EXPECT_FALSE(state.overlay);
  EXPECT_EQ(state.flash_time, 40);
  PollBlobOverlay(state, 50.0f);  // nothing left: no change
  EXPECT_FALSE(state.overlay);
  EXPECT_EQ(state.flash_time, 40);
  music::SetSyncSource(nullptr);
}

// The mesh is drawn without perspective around the frame centre: after a
// frame, its turned points stay well inside the 400 x 300 frame.
TEST(MetaballsFrame, TheTurnedMeshFitsTheFrame) {
  display::AllocateFrameBuffer();
  MetaballsSetUp();
  for (float t : {0.0f, 333.0f, 1234.5f}) {
    MetaballsFrame(display::FramePicture(), t);
    const engine3d::SceneObject& mesh = *BlobMesh();
    ASSERT_GT(mesh.point_count, 0u);
    for (uint32_t i = 0; i < mesh.point_count; ++i) {
      EXPECT_LT(std::abs(mesh.points[i].x), 200.0f);
      EXPECT_LT(std::abs(mesh.points[i].y), 150.0f);
    }
  }
}

}  // namespace
}  // namespace effects
