// The setup dialog: how the full-screen mode is looked for (or the window),
// and the preferred bit depth. It fills in the process-wide SetupChoice and
// nothing else; the display interprets the choice.
#pragma once

#include <cstdint>

#include "display/mode_search.h"
#include "platform/dialog.h"

namespace shell {

// How the dialog ended.
enum DialogResult : int32_t {
  kDialogOpen = 0,       // not ended (the shell clears it before the dialog)
  kDialogCancelled = 1,  // Escape or the close box
  kDialogAccepted = 2,   // "Go!" or Enter
};

// What the dialog decided (or the command line in its place): read by the
// start-up to open the display.
struct SetupChoice {
  // display::kResolutionFirst, display::kBitDepthFirst or display::kWindowed.
  int32_t display_mode = display::kResolutionFirst;
  int32_t bit_depth = 32;  // 16 or 32; a window is always 32
  DialogResult result = kDialogOpen;
};
extern SetupChoice g_setup;

// Control ids of the dialog.
inline constexpr int kIdResolutionFirst = 1000;
inline constexpr int kIdBitDepthFirst = 1001;
inline constexpr int kIdWindowed = 1002;
inline constexpr int kId16Bpp = 1003;
inline constexpr int kId32Bpp = 1004;

// The dialog "Demo Setup." as laid out in dialog units.
const platform::DialogTemplate& SetupDialogTemplate();

// The dialog procedure: mirrors the radio buttons into the values, ends the
// dialog on "Go!" (result 2) or cancel (result 1). Returns nonzero for the
// messages it handles.
intptr_t SetupDialogProcedure(platform::DialogHost& host, uint32_t message, uintptr_t wparam);

// Shows the dialog modally; returns its EndDialog value (1), or -1 when no
// dialog can be shown.
intptr_t RunSetupDialog();

}  // namespace shell
