// Plays the user's part in a GTK dialog shown by platform::RunDialog: finds
// its window and controls, clicks and presses keys. Needs a display (CTest
// runs these tests under xvfb-run).
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <utility>

namespace test_support {

// The visible top-level window, or null while none is shown.
inline GtkWidget* DialogWindow() {
  GList* windows = gtk_window_list_toplevels();
  GtkWidget* found = nullptr;
  for (GList* w = windows; w != nullptr; w = w->next) {
    if (gtk_widget_get_visible(GTK_WIDGET(w->data))) found = GTK_WIDGET(w->data);
  }
  g_list_free(windows);
  return found;
}

// The first widget below `widget` (itself included) for which `match` holds.
inline GtkWidget* FindWidget(GtkWidget* widget, const std::function<bool(GtkWidget*)>& match) {
  if (match(widget)) return widget;
  if (!GTK_IS_CONTAINER(widget)) return nullptr;
  GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
  GtkWidget* found = nullptr;
  for (GList* c = children; c != nullptr && found == nullptr; c = c->next) {
    found = FindWidget(GTK_WIDGET(c->data), match);
  }
  g_list_free(children);
  return found;
}

// The button (push or radio) with this label.
inline GtkWidget* FindButton(GtkWidget* window, const char* label) {
  return FindWidget(window, [label](GtkWidget* w) {
    return GTK_IS_BUTTON(w) && g_strcmp0(gtk_button_get_label(GTK_BUTTON(w)), label) == 0;
  });
}

// The group box (frame) with this label.
inline GtkWidget* FindGroup(GtkWidget* window, const char* label) {
  return FindWidget(window, [label](GtkWidget* w) {
    return GTK_IS_FRAME(w) && g_strcmp0(gtk_frame_get_label(GTK_FRAME(w)), label) == 0;
  });
}

inline void PressKey(GtkWidget* window, guint key, GdkModifierType state = GdkModifierType(0)) {
  GdkEvent* event = gdk_event_new(GDK_KEY_PRESS);
  event->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(window)));
  event->key.keyval = key;
  event->key.state = state;
  event->key.send_event = TRUE;
  gdk_event_set_device(event, gdk_seat_get_keyboard(gdk_display_get_default_seat(
                                  gtk_widget_get_display(window))));
  gtk_main_do_event(event);
  gdk_event_free(event);
}

// Once the next dialog is on screen, `act` is called with its window (from
// the dialog's own event loop). Call before showing the dialog.
inline void WhenDialogShows(std::function<void(GtkWidget*)> act) {
  static std::function<void(GtkWidget*)> pending;
  pending = std::move(act);
  g_timeout_add(
      50,
      [](gpointer) -> gboolean {
        GtkWidget* window = DialogWindow();
        if (window == nullptr) return TRUE;  // not shown yet
        pending(window);
        return FALSE;
      },
      nullptr);
}

}  // namespace test_support
