// The opening part: its answers to the sync codes, its fade and flash levels
// and the frame it draws.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "effects/map_grid.h"
#include "effects/opening_part.h"
#include "music/sync.h"

namespace effects {
namespace {

// Answers from a script of pending occurrences and records every question.
class ScriptedSync : public music::SyncSource {
 public:
  ScriptedSync() { music::SetSyncSource(this); }
  ~ScriptedSync() override { music::SetSyncSource(nullptr); }

  void Queue(int code, int occurrences = 1) { pending_[code] += occurrences; }
  bool SyncReached(int code) override {
    asked.push_back(code);
    if (pending_[code] == 0) return false;
    --pending_[code];
    return true;
  }
  int Pending(int code) { return pending_[code]; }

  std::vector<int> asked;

 private:
  std::map<int, int> pending_;
};

TEST(OpeningSyncs, PollsEachCodeOnceAFrameInOrder) {
  ScriptedSync sync;
  sync.Queue(240, 2);
  OpeningState state;
  PollOpeningSyncs(state, 10.0f);
  EXPECT_EQ(sync.asked, (std::vector<int>{2, 240, 5, 1}));
  EXPECT_EQ(sync.Pending(240), 1);  // one occurrence per frame
}

TEST(OpeningSyncs, FirstSwitchCodeOnlyArmsThenEachOneSwitches) {
  ScriptedSync sync;
  OpeningState state;
  struct Step {
    float t;
    bool code;
    OpeningView view;
    int32_t switch_time;
  };
  const Step steps[] = {
      {5.0f, false, OpeningView::kPlane, -1000},
      {10.7f, true, OpeningView::kPlane, -1000},  // arms only
      {20.0f, false, OpeningView::kPlane, -1000},
      {30.9f, true, OpeningView::kTube, 30},      // switches, flash from trunc(t)
      {40.0f, false, OpeningView::kTube, 30},
      {50.2f, true, OpeningView::kPlane, 50},     // and back
      {60.0f, true, OpeningView::kTube, 60},
  };
  for (const Step& step : steps) {
    if (step.code) sync.Queue(240);
    PollOpeningSyncs(state, step.t);
    EXPECT_EQ(state.view, step.view) << "t " << step.t;
    EXPECT_EQ(state.switch_time, step.switch_time) << "t " << step.t;
    EXPECT_FALSE(state.done);
  }
}

TEST(OpeningSyncs, FlashCodeRestartsTheFlashWithoutSwitching) {
  ScriptedSync sync;
  OpeningState state;
  sync.Queue(1);
  PollOpeningSyncs(state, 123.9f);
  EXPECT_EQ(state.view, OpeningView::kPlane);
  EXPECT_EQ(state.switch_time, 123);
  EXPECT_EQ(state.toggle_guard, 1);
  EXPECT_EQ(ComputeOpeningLevels(state, 123.9f).flash, 255);
}

TEST(OpeningSyncs, FadeCodeStartsTheFadeAndEndCodeEndsThePart) {
  ScriptedSync sync;
  OpeningState state;
  sync.Queue(2);
  PollOpeningSyncs(state, 300.5f);
  EXPECT_EQ(state.fade_start, 300);
  EXPECT_FALSE(state.done);
  // Full at the code, gone 127.5 units (about 1.8 s) later.
  EXPECT_EQ(ComputeOpeningLevels(state, 300.5f).start, 254);
  EXPECT_EQ(ComputeOpeningLevels(state, 427.0f).start, 1);
  EXPECT_EQ(ComputeOpeningLevels(state, 427.5f).start, 0);

  sync.Queue(5);
  PollOpeningSyncs(state, 301.0f);
  EXPECT_TRUE(state.done);
}

TEST(OpeningLevels, StartPictureAndFlashOverTime) {
  struct Case {
    float t;
    int32_t fade_start, switch_time;
    int32_t start, flash;
  };
  const Case cases[] = {
      // Without any code: the picture stays until t = 1000 and the flash
      // rests at (0.1)^2 x 255 = 2.
      {0.0f, 1000, -1000, 255, 2},
      {1000.0f, 1000, -1000, 255, 2},
      {1063.75f, 1000, -1000, 127, 2},
      {1200.0f, 1000, -1000, 0, 2},
      // A switch at t = 500: full white, then base 255 - 20 (t - 500).
      {500.0f, 1000, 500, 255, 255},
      {503.0f, 1000, 500, 255, 190},  // base 195: (0.1 + 195/255)^2 x 255
      {512.75f, 1000, 500, 255, 2},   // base 0
      // Before the switch time the base is above 255 and clamped.
      {490.0f, 1000, 500, 255, 255},
  };
  for (const Case& c : cases) {
    OpeningState state;
    state.fade_start = c.fade_start;
    state.switch_time = c.switch_time;
    const OpeningLevels levels = ComputeOpeningLevels(state, c.t);
    EXPECT_EQ(levels.start, c.start) << "t " << c.t;
    EXPECT_EQ(levels.flash, c.flash) << "t " << c.t;
  }
}

// Pictures for drawing: a solid floor map and a start picture.
struct Fixture {
  std::vector<uint32_t> floor = std::vector<uint32_t>(256 * 256, 0x00204060);
  std::vector<uint32_t> start = std::vector<uint32_t>(400 * 300, 0x00FF0000);
  std::vector<uint32_t> frame = std::vector<uint32_t>(400 * 300, 0x11111111);
  OpeningPictures pictures;
  resources::Picture frame_picture;

  Fixture() {
    Describe(pictures.first_floor_map, floor.data(), 256, 256);
    Describe(pictures.start_picture, start.data(), 400, 300);
    Describe(frame_picture, frame.data(), 400, 300);
  }
  static void Describe(resources::Picture& p, uint32_t* pixels, int w, int h) {
    p.pixels = reinterpret_cast<uint8_t*>(pixels);
    p.width = w;
    p.height = h;
    p.bits_per_pixel = 32;
  }
  uint32_t At(int x, int y) const { return frame[y * 400 + x]; }
};

TEST(OpeningFrame, PlaneViewIsWhiteBelowTexturedAboveAndBlackAtTheBottom) {
  Fixture f;
  OpeningState state;
  DrawOpeningFrame(f.frame_picture, state, {0, 0}, 0.0f, f.pictures);
  // Grid rows below 19 look at the white lower plane: rows 0 to 151 of the
  // frame (the blocks up to grid row 19) are all white.
  EXPECT_EQ(f.At(0, 0), 0xFFFFFFFFu);
  EXPECT_EQ(f.At(399, 143), 0xFFFFFFFFu);
  // Near the bottom the ceiling is close, so the texture shows with little
  // fog: the floor colour plus a small shade in every byte.
  const uint32_t near = f.At(200, 290);
  const uint32_t shade = near >> 24;
  EXPECT_LT(shade, 64u);
  EXPECT_EQ(near, 0x00204060u + shade * 0x01010101u);
  for (int y = 296; y < 300; ++y) {
    for (int x = 0; x < 400; ++x) ASSERT_EQ(f.At(x, y), 0u) << x << "," << y;
  }
}

TEST(OpeningFrame, TubeViewDoesNotClearTheFrameFirst) {
  Fixture f;
  OpeningState state;
  state.view = OpeningView::kTube;
  // Late in the part the fog distance is far below 0 and every wall point is
  // white, so every block is skipped and the old frame shows through.
  DrawOpeningFrame(f.frame_picture, state, {0, 0}, 5000.0f, f.pictures);
  EXPECT_EQ(f.At(0, 0), 0x11111111u);
  EXPECT_EQ(f.At(399, 295), 0x11111111u);
  EXPECT_EQ(f.At(0, 296), 0u);
  // Early on the tube is drawn: the far end in the middle is fogged white,
  // the near wall at the top left carries the floor colour.
  DrawOpeningFrame(f.frame_picture, state, {0, 0}, 10.0f, f.pictures);
  EXPECT_EQ(f.At(0, 0), 0x00204060u);
}

TEST(OpeningFrame, CrossFadesTheStartPictureThenFlashes) {
  Fixture f;
  OpeningState state;
  // Start level 255: the start picture (red) darkened by one step in 256,
  // over the frame scaled by 0; the fourth byte becomes 0. Then a flash of 2
  // lifts every channel, red saturating again.
  DrawOpeningFrame(f.frame_picture, state, {255, 2}, 0.0f, f.pictures);
  EXPECT_EQ(f.At(10, 10), 0x00FF0202u);
  EXPECT_EQ(f.At(10, 299), 0x00FF0202u);
  // Half way: half the picture over half the white ground.
  DrawOpeningFrame(f.frame_picture, state, {128, 0}, 0.0f, f.pictures);
  // red 255 x 128 / 256 + 255 x 127 / 256 = 127 + 126, green and blue 126.
  EXPECT_EQ(f.At(10, 10), 0x00FD7E7Eu);
}

TEST(OpeningFrame, MissingFloorMapLeavesTheWhiteGround) {
  Fixture f;
  f.pictures.first_floor_map = resources::Picture{};
  OpeningState state;
  DrawOpeningFrame(f.frame_picture, state, {0, 0}, 0.0f, f.pictures);
  EXPECT_EQ(f.At(200, 290), 0xFFFFFFFFu);
  EXPECT_EQ(f.At(200, 297), 0u);
}

}  // namespace
}  // namespace effects
