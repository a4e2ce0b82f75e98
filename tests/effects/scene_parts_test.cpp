// The scene parts' clock and the frame loops of the parts that end after the
// frame in which their code arrives (ScenePart and MorphPart).
#include <gtest/gtest.h>

#include "display/display.h"
#include "display/frame_buffer.h"
#include "display/frame_loop.h"
#include "effects/morph.h"
#include "effects/scene_parts.h"
#include "effects/scene_set_up.h"
#include "engine3d/scene.h"
#include "music/sync.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "tests/support/headless_part.h"

namespace effects {
namespace {

TEST(SceneFrame, ElapsedSecondsTimesFramesPerSecond) {
  engine3d::Scene scene;
  engine3d::CreateScene(scene, 1, nullptr);
  EXPECT_FLOAT_EQ(scene.frames_per_second, 0.0f);
  EXPECT_FLOAT_EQ(SceneFrameAt(scene, 700.0f), 0.0f);  // no FramesPerSecond: frame 0
  scene.frames_per_second = 30.0f;
  EXPECT_NEAR(SceneFrameAt(scene, 70.0f), 30.0f, 1e-4f);  // 1 s
  EXPECT_NEAR(SceneFrameAt(scene, 175.0f), 75.0f, 1e-4f);
}

// A scene that cannot be loaded is named with the reason, shows the
// placeholder message and leaves a Scene that can still be drawn (nothing in
// it, or what was read).
TEST(SceneSetUp, AFailedLoadShowsTheMessageAndGoesOn) {
  platform::SelectBackend(platform::Backend::Headless);
  engine3d::Scene scene;
  ::testing::internal::CaptureStderr();
  LoadEffectScene(scene, 10, "data\\odlar\\no_such_scene.lws", "asdasd", "asdas");
  // The reason, naming the file, comes first; then the message.
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(said.rfind(
                "kavlan: data\\odlar\\no_such_scene.lws: no file data/odlar/no_such_scene.lws\n"
                "asdas: asdasd\n",
                0),
            0u)
      << said;
  EXPECT_EQ(scene.object_capacity, 10u);
  display::AllocateFrameBuffer();
  auto renderer = MakeFrameRenderer(scene, engine3d::kDepthTested, 1);
  DrawSceneFrame(display::FramePicture(), scene, *renderer, 100.0f);
}

class CodeFrameRun : public test_support::HeadlessPart {};

// The code is polled before the frame is drawn: the frame at 500 ms (the
// 31st at 60 a second) sees it, is still presented, and ends the part. A
// code heard before the part began is drained.
TEST_F(CodeFrameRun, ScenePartPresentsTheFrameOfItsCode) {
  engine3d::Scene scene;
  engine3d::CreateScene(scene, 1, nullptr);
  auto renderer = MakeFrameRenderer(scene, engine3d::kDepthTested, 1);
  sync_.heard_at = {{6, start_ms_}, {6, start_ms_ + 500}};
  const uint32_t before = display::FramesPresented();
  EXPECT_EQ(ScenePart(6, scene, *renderer), 0);
  EXPECT_EQ(display::FramesPresented() - before, 31u);
  EXPECT_TRUE(sync_.heard_at.empty());
}

TEST_F(CodeFrameRun, MorphPartPresentsTheFrameOfItsCode) {
  sync_.heard_at = {{12, start_ms_}, {12, start_ms_ + 500}};
  const uint32_t before = display::FramesPresented();
  EXPECT_EQ(MorphPart(12), 0);
  EXPECT_EQ(display::FramesPresented() - before, 31u);
  EXPECT_TRUE(sync_.heard_at.empty());
}

TEST_F(CodeFrameRun, EscapeEndsTheScenePart) {
  engine3d::Scene scene;
  engine3d::CreateScene(scene, 1, nullptr);
  auto renderer = MakeFrameRenderer(scene, engine3d::kDepthTested, 1);
  platform::headless::SetEscapeHeld(true);
  EXPECT_NE(ScenePart(6, scene, *renderer), 0);
}

}  // namespace
}  // namespace effects
