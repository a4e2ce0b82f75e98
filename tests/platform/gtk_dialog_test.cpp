// The GTK front end of the dialogs, driven as a user would: radio buttons
// clicked, Enter, Escape and the close box. Needs a display; CTest runs
// these under xvfb-run, elsewhere they are skipped.
#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <utility>
#include <vector>

#include "platform/dialog.h"
#include "platform/platform.h"
#include "tests/support/gtk_dialog_driver.h"

namespace {

using platform::ControlKind;

const platform::DialogControl kControls[] = {
    {ControlKind::DefaultButton, platform::kIdOk, "Go!", 160, 58, 50, 14},
    {ControlKind::GroupBox, -1, "Mode", 7, 7, 96, 47},
    {ControlKind::RadioButton, 1000, "First", 13, 18, 64, 10, true},
    {ControlKind::RadioButton, 1002, "Third", 13, 40, 64, 10},
    {ControlKind::RadioButton, 1003, "Other group", 121, 16, 58, 12, true},
    {ControlKind::StaticText, -1, "Some words to wrap.", 7, 58, 142, 46, false, true},
};
const platform::DialogTemplate kDialog = {"Test dialog", 217, 111, kControls};

using test_support::FindButton;
using test_support::PressKey;

// Runs the dialog; once it is on screen, `act` plays the user's part.
// Returns the dialog's result and the messages the procedure saw.
std::pair<intptr_t, std::vector<std::pair<uint32_t, uintptr_t>>> RunWith(
    std::function<void(GtkWidget*)> act) {
  std::vector<std::pair<uint32_t, uintptr_t>> seen;
  test_support::WhenDialogShows(std::move(act));
  const intptr_t result = platform::RunDialog(
      kDialog, [&](platform::DialogHost& host, uint32_t message, uintptr_t wparam) -> intptr_t {
        seen.emplace_back(message, wparam);
        if (message == platform::kWmInitDialog) host.CheckButton(1000);
        if (message == platform::kWmCommand && (wparam == 1 || wparam == 2)) {
          host.EndDialog(wparam == 1 ? 7 : 9);
        }
        return 1;
      });
  return {result, seen};
}

class GtkDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display";
    platform::SelectBackend(platform::Backend::Sdl);
  }
};

using Seen = std::vector<std::pair<uint32_t, uintptr_t>>;
constexpr uint32_t kInit = platform::kWmInitDialog;
constexpr uint32_t kCommand = platform::kWmCommand;
constexpr uint32_t kDestroy = platform::kWmDestroy;

TEST_F(GtkDialog, ClicksThenEnterSendTheirCommandsAndGo) {
  const auto [result, seen] = RunWith([](GtkWidget* window) {
    gtk_button_clicked(GTK_BUTTON(FindButton(window, "Third")));
    gtk_button_clicked(GTK_BUTTON(FindButton(window, "First")));
    PressKey(window, GDK_KEY_Return);
  });
  EXPECT_EQ(result, 7);
  // Checking 1000 from the procedure sends nothing; the clicks do.
  EXPECT_EQ(seen, (Seen{{kInit, 0}, {kCommand, 1002}, {kCommand, 1000}, {kCommand, 1},
                        {kDestroy, 0}}));
}

TEST_F(GtkDialog, EscapeAndTheCloseBoxCancel) {
  const auto [escaped, seen_escape] =
      RunWith([](GtkWidget* window) { PressKey(window, GDK_KEY_Escape); });
  EXPECT_EQ(escaped, 9);
  EXPECT_EQ(seen_escape, (Seen{{kInit, 0}, {kCommand, 2}, {kDestroy, 0}}));

  const auto [closed, seen_close] =
      RunWith([](GtkWidget* window) { gtk_window_close(GTK_WINDOW(window)); });
  EXPECT_EQ(closed, 9);
  EXPECT_EQ(seen_close, (Seen{{kInit, 0}, {kCommand, 2}, {kDestroy, 0}}));
}

TEST_F(GtkDialog, TheGoButtonIsTheDefaultAndClicksLikeEnter) {
  const auto [result, seen] = RunWith([](GtkWidget* window) {
    GtkWidget* go = FindButton(window, "Go!");
    EXPECT_TRUE(gtk_widget_has_default(go));
    gtk_button_clicked(GTK_BUTTON(go));
  });
  EXPECT_EQ(result, 7);
  EXPECT_EQ(seen, (Seen{{kInit, 0}, {kCommand, 1}, {kDestroy, 0}}));
}

}  // namespace
