/*
 * Runs the opening part. Each frame of the loop in OpeningPart does three things in order: it
 * computes the fade and flash levels from the state as it stood before this frame's syncs, it
 * polls the sync codes that change the view, the fade start and the flash time, and then it draws.
 * Drawing casts the plane or tube rays into the shared map_grid and fills the frame from the floor
 * map with BlockMapper. The start picture cross-fade and the white flash are then laid over it.
 * OpeningSetUp loads the opening_pictures that DrawOpeningFrame reads.
 */
#include "effects/opening_part.h"

#include <algorithm>
#include <cmath>

#include "display/frame_buffer.h"
#include "display/frame_loop.h"
#include "display/frame_routines.h"
#include "effects/map_grid.h"
#include "effects/ray_grids.h"
#include "music/sync.h"

namespace effects {

OpeningPictures opening_pictures;

namespace {

constexpr int kCodeFadeOut = 2;
constexpr int kCodeSwitch = 240;
constexpr int kCodeEnd = 5;
constexpr int kCodeFlash = 1;

constexpr size_t kRowBytes = size_t(kMapFrameWidth) * 4;

// Only a 32-bit square picture of kMapTextureSize with pixels goes to BlockMapper. Otherwise the
// mapped rows keep whatever the fill or an earlier frame left in them.
bool IsFloorTexture(const resources::Picture& picture) {
  return picture.pixels != nullptr && picture.width == kMapTextureSize &&
         picture.height == kMapTextureSize && picture.bits_per_pixel == 32;
}

}  // namespace

void OpeningSetUp() {
  OpeningPictures& p = opening_pictures;
  resources::LoadSetUpPicture(p.start_picture, "data\\startpicture.tga", 32);
  resources::LoadSetUpPicture(p.first_floor_map, "data\\floormap.tga", 32, kMapTextureSize,
                              kMapTextureSize);
}

OpeningLevels ComputeOpeningLevels(const OpeningState& state, float t) {
  OpeningLevels levels;
  // The level is 255 - 2(t - fade_start). At fade_start + 64 it is 127, and it reaches 0 at
  // fade_start + 127.5. Before fade_start the raw value is above 255 and is limited by ClampLevel.
  levels.start = display::ClampLevel(255.0f - 2.0f * (t - float(state.fade_start)));
  // The flash eases out: (0.1 + base / 255)^2 of full white, so it never
  // quite reaches 0 (2 at base 0) and is full white right after a switch.
  const int32_t base = display::FlashLevel(t, state.switch_time, 20.0f);
  const double eased = 0.1 + base / 255.0;
  // The min caps the square, which passes 1 once base exceeds 229.5 (eased 1.0), so the flash
  // holds at 255 while base is that high.
  const double lift = std::min(1.0, eased * eased);
  // Truncates: a base of 128 gives eased 0.602, then 0.362, then 92.4, which becomes 92.
  levels.flash = int32_t(lift * 255.0);
  return levels;
}

void PollOpeningSyncs(OpeningState& state, float t) {
  if (music::SyncReached(kCodeFadeOut)) state.fade_start = int32_t(t);
  if (music::SyncReached(kCodeSwitch)) {
    // toggle_guard starts at 1, so the first code 240 only brings it to 0. Every later one (-1,
    // -2, ...) toggles the view and restarts the flash.
    --state.toggle_guard;
    if (state.toggle_guard < 0) {
      state.view = state.view == OpeningView::kPlane ? OpeningView::kTube : OpeningView::kPlane;
      state.switch_time = int32_t(t);
    }
  }
  if (music::SyncReached(kCodeEnd)) state.done = true;
  // Code 1 restarts the flash only; the view stays as it is.
  if (music::SyncReached(kCodeFlash)) state.switch_time = int32_t(t);
}

void DrawOpeningFrame(resources::Picture& frame, const OpeningState& state,
                      const OpeningLevels& levels, float t,
                      const OpeningPictures& pictures) {
  // The mapper covers rows 0 to 295 only; the rest of the frame is black.
  display::FillBytes(frame.pixels + kMapFrameRows * kRowBytes, 0,
                     (size_t(frame.height) - kMapFrameRows) * kRowBytes);

  // swing runs from -1 to 1 with a period of about 628 time units. It rolls both views by up to
  // 140, and in the tube it also moves angle1 between -9.8 and 10.2.
  const double swing = std::sin(0.01 * t);
  if (state.view == OpeningView::kPlane) {
    // The mapper skips white blocks, so the ground is filled white first.
    display::FillBytes(frame.pixels, 0xFFFFFFFFu, kMapFrameRows * kRowBytes);
    // With camera_y -10 and plane_height 10, rays going down end on y = 10. Rays going up get s =
    // |10 + -10| = 0 and end at the camera itself, where y <= 0 shades them white.
    PlaneGrid(map_grid, t, -10.0f, 20.0f * t, 0.0f, 0.0f, float(140.0 * swing), 360.0f, 10.0f);
  } else {
    // The fog distance shrinks by 10 per time unit (10000 at t = 1000), and the wobble grows with
    // t.
    TubeGrid(map_grid, 0.0f, 0.0f, 110.0f * t, float(0.2 + 10.0 * swing), 0.4f,
             float(140.0 * swing), 20000.0f - 10.0f * t,
             float(t * std::sin(0.001 * t) * 0.00001));
  }
  if (IsFloorTexture(pictures.first_floor_map)) {
    BlockMapper(map_grid, pictures.first_floor_map.Pixels32(), frame.Pixels32());
  }

  if (levels.start > 0) {
    display::CrossFade(pictures.start_picture, frame, 0, 0, frame.width, frame.height, 0, 0,
                       levels.start, levels.start, levels.start, frame);
  }
  if (levels.flash > 0) display::AddColour(frame, levels.flash, levels.flash, levels.flash);
}

int32_t OpeningPart() {
  resources::Picture& frame = display::FramePicture();
  OpeningState state;
  return display::RunFrameLoop([&](float t) {
    // The levels use the state before this frame's syncs, so a new switch brightens the flash only
    // from the next frame. The toggled view, however, is drawn in this same frame.
    const OpeningLevels levels = ComputeOpeningLevels(state, t);
    PollOpeningSyncs(state, t);
    DrawOpeningFrame(frame, state, levels, t, opening_pictures);
    // The frame in which code 5 arrives is still drawn before done is returned.
    return state.done;
  });
}

}  // namespace effects
