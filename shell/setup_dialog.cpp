/*
 * Describes the setup dialog as data and answers its messages, recording the choice in g_setup for
 * the caller once RunSetupDialog returns. The platform layer builds the dialog from kSetupDialog
 * and sends each message to SetupDialogProcedure. Init selects resolution-first and 32 bits, both
 * on screen and in g_setup. Each radio click then overwrites one field, and OK or Cancel sets
 * result and ends the dialog.
 */
#include "shell/setup_dialog.h"

namespace shell {

SetupChoice g_setup;

namespace {

using platform::ControlKind;

const platform::DialogControl kControls[] = {
    {ControlKind::DefaultButton, platform::kIdOk, "Go!", 160, 58, 50, 14},
    {ControlKind::GroupBox, -1, "How to look for gfxmode?", 7, 7, 96, 47},
    {ControlKind::RadioButton, kIdResolutionFirst, "Prio. Resolution", 13, 18, 64, 10, true},
    {ControlKind::RadioButton, kIdBitDepthFirst, "Prio. Bit Depth", 13, 29, 63, 10},
    {ControlKind::RadioButton, kIdWindowed, "Windowed", 13, 40, 64, 10},
    {ControlKind::RadioButton, kId16Bpp, "16 Bpp", 121, 16, 58, 12, true},
    {ControlKind::RadioButton, kId32Bpp, "32 Bpp", 121, 27, 58, 12},
    {ControlKind::GroupBox, -1, "Bit Depth", 115, 7, 95, 47},
    {ControlKind::StaticText, -1,
     "The Voodoo 3 has some problems with modes intended to be used by this demonstration "
     "(400x300x32). If the colours looks messed up, try to set the bit depth to 16, and put "
     "priority on bit depth.",
     7, 58, 142, 46, false, true},
};

const platform::DialogTemplate kSetupDialog = {"Demo Setup.", 217, 111, kControls};

}  // namespace

const platform::DialogTemplate& SetupDialogTemplate() { return kSetupDialog; }

intptr_t SetupDialogProcedure(platform::DialogHost& host, uint32_t message, uintptr_t wparam) {
  switch (message) {
    case platform::kWmInitDialog:
      host.CheckButton(kIdResolutionFirst);
      host.CheckButton(kId32Bpp);
      // g_setup is set alongside the checked buttons because no click message arrives for the
      // initial selection, so without it the defaults would not be recorded.
      g_setup.display_mode = display::kResolutionFirst;
      g_setup.bit_depth = 32;
      return 1;

    case platform::kWmCommand:
      // The whole wParam: a notification code in the high word is no click.
      switch (wparam) {
        case platform::kIdOk:
          g_setup.result = kDialogAccepted;
          host.EndDialog(1);
          return 1;
        case platform::kIdCancel:
          g_setup.result = kDialogCancelled;
          host.EndDialog(1);
          return 1;
        case kIdResolutionFirst:
          g_setup.display_mode = display::kResolutionFirst;
          return 1;
        case kIdBitDepthFirst:
          g_setup.display_mode = display::kBitDepthFirst;
          return 1;
        case kIdWindowed:
          g_setup.display_mode = display::kWindowed;
          return 1;
        case kId16Bpp:
          g_setup.bit_depth = 16;
          return 1;
        case kId32Bpp:
          g_setup.bit_depth = 32;
          return 1;
        default:
          // Returning 0 reports the command as not handled.
          return 0;
      }

    case platform::kWmDestroy:
      // Any close that did not leave result at 2 is recorded as cancelled.
      if (g_setup.result != 2) g_setup.result = kDialogCancelled;
      return 1;

    default:
      return 0;
  }
}

intptr_t RunSetupDialog() {
  // Blocks until the dialog ends; its result together with g_setup tells the caller what was
  // chosen.
  return platform::RunDialog(SetupDialogTemplate(), SetupDialogProcedure);
}

}  // namespace shell
