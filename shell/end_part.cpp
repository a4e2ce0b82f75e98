#include "shell/end_part.h"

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
  // music must not play on unseen.
  while (!music::SyncReached(kEndSyncCode)) {
    if (platform::WindowClosed()) return display::EscapeHeld();
    platform::Idle();
  }
  platform::SleepUnlessClosed(kEndHoldMs);
  return display::EscapeHeld();
}

}  // namespace shell
