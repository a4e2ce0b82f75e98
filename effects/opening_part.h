// The opening part, first on the timeline: alternating flights over a plane
// and down a tube, both textured with the floor map, under the start picture
// that fades out and with a white flash at every switch.
//
// Sync codes it answers, polled once a frame in this order:
//   2    the start picture fades out from now (about 1.8 s)
//   240  switches between the plane and the tube, except the first one,
//        which only arms the switch
//   5    ends the part
//   1    a flash without switching
#pragma once

#include <cstdint>

#include "resources/picture.h"

namespace effects {

// The pictures the opening part draws with, loaded by OpeningSetUp.
struct OpeningPictures {
  resources::Picture start_picture;    // at its stored size (400 x 300)
  resources::Picture first_floor_map;  // 256 x 256, the texture of both views
};
extern OpeningPictures opening_pictures;

// Loads "data\startpicture.tga", then "data\floormap.tga" resized to
// 256 x 256, both at 32 bits. A picture that cannot be loaded stays empty and
// is not drawn.
void OpeningSetUp();

enum class OpeningView { kPlane, kTube };

// What the part remembers between frames.
struct OpeningState {
  OpeningView view = OpeningView::kPlane;
  int32_t fade_start = 1000;    // demo time the start picture begins to fade
  int32_t switch_time = -1000;  // demo time of the last switch or flash
  int32_t toggle_guard = 1;     // the first code 240 only brings it to 0
  bool done = false;
};

struct OpeningLevels {
  int32_t start;  // start picture cross-fade level, 0..255
  int32_t flash;  // added to every channel, 2..255
};

// The levels at demo time t: the start picture falls by 2 per unit of time
// from the fade start; the flash falls from 255 at a switch towards 2.
OpeningLevels ComputeOpeningLevels(const OpeningState& state, float t);

// Polls sync codes 2, 240, 5 and 1 in that order (one occurrence of each at
// most) and updates the state.
void PollOpeningSyncs(OpeningState& state, float t);

// Draws one frame of the view in `state` into the 400 x 300 frame: rows 296
// to 299 black, the view mapped from the floor map into rows 0 to 295 (the
// plane on a white ground), then the start picture cross-fade and the flash.
void DrawOpeningFrame(resources::Picture& frame, const OpeningState& state,
                      const OpeningLevels& levels, float t,
                      const OpeningPictures& pictures);

// The part: runs frames until code 5 or Escape; returns the Escape state.
int32_t OpeningPart();

}  // namespace effects
