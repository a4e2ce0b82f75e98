// Modal dialogs described by a template and driven by a dialog procedure, the
// way the setup dialog was designed: the procedure is portable code that sees
// only window messages and a few host calls, so it can be tested without a
// display. The GTK3 front end shows the template and feeds the procedure.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

namespace platform {

// The messages a dialog procedure receives (their Windows values).
inline constexpr uint32_t kWmDestroy = 0x0002;
inline constexpr uint32_t kWmInitDialog = 0x0110;
inline constexpr uint32_t kWmCommand = 0x0111;

// Command ids with a fixed meaning: Enter presses the default button, which
// sends kIdOk; Escape and the close box send kIdCancel.
inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;

enum class ControlKind { DefaultButton, GroupBox, RadioButton, StaticText };

// One control; positions and sizes in dialog units.
struct DialogControl {
  ControlKind kind;
  int id;  // -1 for controls that send nothing
  const char* text;
  int x, y, width, height;
  bool first_of_group = false;  // radio buttons: starts a new group
  bool sunken = false;          // static text: drawn in a sunken frame
};

struct DialogTemplate {
  const char* caption;
  int width, height;  // dialog units
  std::span<const DialogControl> controls;
};

// What a procedure may ask of the dialog that runs it.
class DialogHost {
 public:
  virtual ~DialogHost() = default;
  // Checks a radio button without sending a command for it.
  virtual void CheckButton(int id) = 0;
  // Ends the dialog once the procedure returns; RunDialog returns result.
  virtual void EndDialog(intptr_t result) = 0;
};

// Returns nonzero when it handled the message.
using DialogProcedure =
    std::function<intptr_t(DialogHost& host, uint32_t message, uintptr_t wparam)>;

// Shows the dialog modally and feeds the procedure: kWmInitDialog first, a
// kWmCommand with the control id for each click (kIdOk for Enter, kIdCancel
// for Escape and the close box), kWmDestroy when it closes. Returns the value
// given to EndDialog, or -1 when no dialog can be shown (no display).
intptr_t RunDialog(const DialogTemplate& dialog, const DialogProcedure& procedure);

}  // namespace platform
