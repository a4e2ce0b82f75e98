/*
 * Drives the setup dialog's message procedure through a recording host that stands in for a
 * window, checks the dialog template, and runs the start-up on the headless backend. Before each
 * message sequence, g_setup is set to -1, -1 and kDialogOpen, so the values left afterwards can
 * only have been written by the procedure. In the cases, the init message selects 17 and 32. A Go
 * command then records 2, while a cancel, or a destroy with no command, records 1. The start-up
 * tests change the working folder and put the previous one back at the end.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "display/display.h"
#include "display/mode_search.h"
#include "platform/platform.h"
#include "resources/data_pack.h"
#include "shell/setup_dialog.h"
#include "shell/winmain.h"

namespace {

// Stands in for the dialog window: records what the procedure asks of it.
struct RecordingHost : platform::DialogHost {
  // Button ids passed to CheckButton, in call order.
  std::vector<int> checked;
  // Each value passed to EndDialog.
  std::vector<intptr_t> ended;
  void CheckButton(int id) override { checked.push_back(id); }
  void EndDialog(intptr_t result) override { ended.push_back(result); }
};

// Only the message number and wparam matter here; the procedure is called with no lparam.
struct Message {
  uint32_t message;
  uintptr_t wparam;
};
constexpr Message kInit{platform::kWmInitDialog, 0};
constexpr Message kGo{platform::kWmCommand, platform::kIdOk};
constexpr Message kCancel{platform::kWmCommand, platform::kIdCancel};
constexpr Message kDestroy{platform::kWmDestroy, 0};
// The control id sits in the low word and the high word is zero, so the message counts as a click,
// not a notification.
constexpr Message Click(int id) { return {platform::kWmCommand, uintptr_t(id)}; }

struct DialogCase {
  const char* name;
  std::vector<Message> messages;
  int32_t choice, depth, result;
};

TEST(SetupDialog, MessageSequencesSetTheThreeValues) {
  const DialogCase cases[] = {
      {"Enter at once", {kInit, kGo, kDestroy}, 17, 32, 2},
      {"close box", {kInit, kCancel, kDestroy}, 17, 32, 1},
      {"destroyed without a command", {kInit, kDestroy}, 17, 32, 1},
      {"bit depth first at 16", {kInit, Click(1001), Click(1003), kGo, kDestroy}, 18, 16, 2},
      {"windowed and 16 bpp", {kInit, Click(1002), Click(1003), kGo, kDestroy}, 32, 16, 2},
      {"last click of a group wins",
       {kInit, Click(1002), Click(1000), Click(1003), Click(1004), kGo, kDestroy}, 17, 32, 2},
      {"choices then cancel", {kInit, Click(1001), Click(1003), kCancel, kDestroy}, 18, 16, 1},
      // A notification code in the high word is no click.
      {"notification ignored", {kInit, {platform::kWmCommand, 0x10000 | 1002}, kGo, kDestroy},
       17, 32, 2},
  };
  for (const DialogCase& c : cases) {
    // Marks every field as unset, so a field the sequence never writes shows up as -1.
    shell::g_setup.display_mode = -1;
    shell::g_setup.bit_depth = -1;
    shell::g_setup.result = shell::kDialogOpen;
    RecordingHost host;
    for (const Message& m : c.messages) {
      shell::SetupDialogProcedure(host, m.message, m.wparam);
    }
    EXPECT_EQ(shell::g_setup.display_mode, c.choice) << c.name;
    EXPECT_EQ(shell::g_setup.bit_depth, c.depth) << c.name;
    EXPECT_EQ(shell::g_setup.result, c.result) << c.name;
    // The only buttons ever checked are 1000 and 1004, both by the init message; clicks change the
    // values but never call CheckButton.
    EXPECT_EQ(host.checked, (std::vector<int>{1000, 1004})) << c.name;
  }
}

TEST(SetupDialog, EndsWithOneAndAnswersOnlyItsOwnMessages) {
  struct Case {
    Message message;
    intptr_t handled;
    size_t ends;
  } cases[] = {
      {kInit, 1, 0},  {kGo, 1, 1},       {kCancel, 1, 1},        {Click(1000), 1, 0},
      {Click(1004), 1, 0}, {Click(999), 0, 0}, {Click(1005), 0, 0}, {kDestroy, 1, 0},
      {{0x0200, 0}, 0, 0},  // any other message
  };
  for (const Case& c : cases) {
    RecordingHost host;
    EXPECT_EQ(shell::SetupDialogProcedure(host, c.message.message, c.message.wparam), c.handled)
        << c.message.message << " " << c.message.wparam;
    ASSERT_EQ(host.ended.size(), c.ends);
    if (c.ends) {
      EXPECT_EQ(host.ended[0], 1);
    }
  }
}

TEST(SetupDialog, TemplateHasTheCaptionAndEveryControl) {
  const platform::DialogTemplate& dialog = shell::SetupDialogTemplate();
  EXPECT_STREQ(dialog.caption, "Demo Setup.");
  EXPECT_EQ(dialog.width, 217);
  EXPECT_EQ(dialog.height, 111);
  // Each comparison adds 1 when the control is of that kind.
  int radios = 0, groups = 0;
  for (const platform::DialogControl& c : dialog.controls) {
    radios += c.kind == platform::ControlKind::RadioButton;
    groups += c.kind == platform::ControlKind::GroupBox;
    if (c.kind == platform::ControlKind::DefaultButton) {
      EXPECT_EQ(c.id, 1);
      EXPECT_STREQ(c.text, "Go!");
    }
  }
  EXPECT_EQ(radios, 5);
  EXPECT_EQ(groups, 2);
}

// "Windowed" with "16 Bpp" still runs windowed at 32 bits.
TEST(StartUp, WindowedForcesThirtyTwoBits) {
  platform::SelectBackend(platform::Backend::Headless);
  // The start-up loads the song from the generated data in the build folder.
  const std::filesystem::path previous = std::filesystem::current_path();
  // KAVLAN_BUILD_DIR is set by the build and points at the folder holding the generated song data.
  std::filesystem::current_path(KAVLAN_BUILD_DIR);
  shell::g_setup.display_mode = display::kWindowed;
  shell::g_setup.bit_depth = 16;
  ASSERT_TRUE(shell::StartUp());
  // Windowed with 16 selected: the start-up writes 32 back into g_setup.
  EXPECT_EQ(shell::g_setup.bit_depth, 32);
  EXPECT_EQ(display::State().full_screen, 0);
  EXPECT_EQ(display::State().mode_bits_per_pixel, 32);
  // The window's right and bottom coordinates are 399 and 299, one less than the width and height
  // of 400 and 300.
  EXPECT_EQ(display::State().rect_x1, 399);
  EXPECT_EQ(display::State().rect_y1, 299);
  EXPECT_EQ(shell::ShutDown(), 1);
  std::filesystem::current_path(previous);
}

// The module is loaded before the display opens: a song that cannot be read
// stops the start-up with no display opened (and none to close).
TEST(StartUp, TheModuleLoadsBeforeTheDisplayOpens) {
  platform::SelectBackend(platform::Backend::Headless);
  const std::filesystem::path previous = std::filesystem::current_path();
  const std::filesystem::path empty =
      std::filesystem::temp_directory_path() / ("kavlan_no_song_" + std::to_string(::getpid()));
  std::filesystem::create_directories(empty);
  std::filesystem::current_path(empty);
  resources::OpenPack(nullptr);  // read from this empty folder: no module
  // Closes any display left open by an earlier test, so surface_active below can reflect only this
  // start-up.
  display::DisplayClose();
  // Full screen: a mode set headless makes the surface active.
  shell::g_setup.display_mode = display::kResolutionFirst;
  shell::g_setup.bit_depth = 32;
  EXPECT_FALSE(shell::StartUp());
  // A headless full-screen mode set would have made the surface active, so 0 shows the display
  // never opened.
  EXPECT_EQ(display::State().surface_active, 0);
  std::filesystem::current_path(previous);
  // The working folder is restored first, so the folder being removed is no longer the current
  // one.
  std::filesystem::remove_all(empty);
}

}  // namespace
