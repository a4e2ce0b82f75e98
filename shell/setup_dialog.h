// The setup dialog: how the full-screen mode is looked for (or the window),
// and the preferred bit depth. It sets three process-wide values and nothing
// else; the display interprets the choice.
#pragma once

#include <cstdint>

#include "platform/dialog.h"

namespace shell {

// 17 = resolution first, 18 = bit depth first, 32 = windowed.
extern int32_t g_display_mode_choice;
// 16 or 32.
extern int32_t g_bit_depth;
// 0 = not ended (the shell clears it before the dialog), 1 = cancelled or
// closed, 2 = accepted with "Go!".
extern int32_t g_dialog_result;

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
