#include "shell/end_part.h"

#include <algorithm>

#include "display/frame_buffer.h"
#include "display/frame_loop.h"
#include "display/frame_routines.h"
#include "music/sync.h"
#include "platform/platform.h"
#include "resources/picture.h"

namespace shell {
namespace {
resources::Picture g_end_picture;
}  // namespace

void EndPictureSetUp() {
  resources::LoadSetUpPicture(g_end_picture, "data\\endpicture.tga", 32);
}

int32_t EndPart() {
  if (g_end_picture.pixels != nullptr)
    display::CopyPicture(g_end_picture, display::FramePicture(), 0, 0);
  for (int i = 0; i < 4; ++i) display::PresentFrame();
  // Each idle step keeps the window responsive and, headless, moves the
  // virtual clock on by a millisecond. Escape is not looked at here, but a
  // closed window ends the wait and the hold: with nothing left to show, the
  // music must not play on unseen. The run's time limit (--until) ends them
  // the same way, so that a song without the end code cannot keep a run
  // with a limit going for ever.
  while (!music::SyncReached(kEndSyncCode)) {
    if (platform::WindowClosed() || platform::RunLimitReached()) return display::EscapeHeld();
    platform::Idle();
  }
  uint32_t hold = kEndHoldMs;
  if (const uint32_t limit = platform::RunLimit(); limit != 0) {
    const uint32_t now = platform::TimeMs();
    hold = now >= limit ? 0 : std::min(hold, limit - now);
  }
  platform::SleepUnlessClosed(hold);
  return display::EscapeHeld();
}

}  // namespace shell
