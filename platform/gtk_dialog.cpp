// The GTK3 front end of dialog.h.
#include <gtk/gtk.h>

#include <map>

#include "platform/dialog.h"
#include "platform/platform.h"

namespace platform {
namespace {

// Dialog units to pixels. The template was laid out for an 8-point font; the
// desktop font here is larger, so the units are scaled up to match it.
constexpr double kPixelsPerUnitX = 2.0;
constexpr double kPixelsPerUnitY = 2.0;

int PixelsX(int units) { return int(units * kPixelsPerUnitX + 0.5); }
int PixelsY(int units) { return int(units * kPixelsPerUnitY + 0.5); }

class GtkDialogHost : public DialogHost {
 public:
  explicit GtkDialogHost(const DialogProcedure& procedure) : procedure_(procedure) {}

  void CheckButton(int id) override {
    auto it = buttons_.find(id);
    if (it == buttons_.end()) return;
    checking_ = true;
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(it->second), TRUE);
    checking_ = false;
  }

  void EndDialog(intptr_t result) override {
    result_ = result;
    ending_ = true;
  }

  void Send(uint32_t message, uintptr_t wparam) {
    if (finished_) return;
    procedure_(*this, message, wparam);
    if (ending_ && window_ != nullptr) {
      GtkWidget* window = window_;
      window_ = nullptr;
      gtk_widget_destroy(window);  // sends kWmDestroy through OnDestroy
    }
  }

  intptr_t Run(const DialogTemplate& dialog);

 private:
  static void OnToggled(GtkToggleButton* button, gpointer data) {
    auto* host = static_cast<GtkDialogHost*>(data);
    if (host->checking_ || !gtk_toggle_button_get_active(button)) return;
    host->Send(kWmCommand, uintptr_t(GPOINTER_TO_INT(g_object_get_data(G_OBJECT(button), "id"))));
  }
  static void OnClicked(GtkButton* button, gpointer data) {
    static_cast<GtkDialogHost*>(data)->Send(
        kWmCommand, uintptr_t(GPOINTER_TO_INT(g_object_get_data(G_OBJECT(button), "id"))));
  }
  static gboolean OnKey(GtkWidget*, GdkEventKey* event, gpointer data) {
    auto* host = static_cast<GtkDialogHost*>(data);
    switch (event->keyval) {
      case GDK_KEY_Return:
      case GDK_KEY_KP_Enter:
        host->Send(kWmCommand, kIdOk);
        return TRUE;
      case GDK_KEY_Escape:
        host->Send(kWmCommand, kIdCancel);
        return TRUE;
      default:
        return FALSE;
    }
  }
  static gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer data) {
    static_cast<GtkDialogHost*>(data)->Send(kWmCommand, kIdCancel);
    return TRUE;  // the procedure decides; EndDialog closes the window
  }
  static void OnDestroy(GtkWidget*, gpointer data) {
    auto* host = static_cast<GtkDialogHost*>(data);
    host->window_ = nullptr;
    host->procedure_(*host, kWmDestroy, 0);
    host->finished_ = true;
  }

  GtkWidget* AddControl(GtkWidget* fixed, const DialogControl& control, GSList** group);

  const DialogProcedure& procedure_;
  std::map<int, GtkWidget*> buttons_;
  GtkWidget* window_ = nullptr;
  intptr_t result_ = 0;
  bool checking_ = false;
  bool ending_ = false;
  bool finished_ = false;
};

GtkWidget* GtkDialogHost::AddControl(GtkWidget* fixed, const DialogControl& c, GSList** group) {
  GtkWidget* widget = nullptr;
  switch (c.kind) {
    case ControlKind::DefaultButton:
      widget = gtk_button_new_with_label(c.text);
      gtk_widget_set_can_default(widget, TRUE);
      g_signal_connect(widget, "clicked", G_CALLBACK(OnClicked), this);
      break;
    case ControlKind::GroupBox:
      widget = gtk_frame_new(c.text);
      break;
    case ControlKind::RadioButton:
      if (c.first_of_group) *group = nullptr;
      widget = gtk_radio_button_new_with_label(*group, c.text);
      *group = gtk_radio_button_get_group(GTK_RADIO_BUTTON(widget));
      g_signal_connect(widget, "toggled", G_CALLBACK(OnToggled), this);
      break;
    case ControlKind::StaticText: {
      GtkWidget* label = gtk_label_new(c.text);
      gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
      // Wrap to the control's width. A wrapping label asks for the height it
      // needs at its minimum width, which is its width in characters.
      const int chars = PixelsX(c.width) / 9;
      gtk_label_set_width_chars(GTK_LABEL(label), chars);
      gtk_label_set_max_width_chars(GTK_LABEL(label), chars);
      gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
      gtk_label_set_yalign(GTK_LABEL(label), 0.0f);
      gtk_widget_set_margin_start(label, 4);
      gtk_widget_set_margin_end(label, 4);
      widget = gtk_frame_new(nullptr);
      gtk_frame_set_shadow_type(GTK_FRAME(widget), c.sunken ? GTK_SHADOW_IN : GTK_SHADOW_NONE);
      gtk_container_add(GTK_CONTAINER(widget), label);
      break;
    }
  }
  g_object_set_data(G_OBJECT(widget), "id", GINT_TO_POINTER(c.id));
  if (c.id >= 0) buttons_[c.id] = widget;
  gtk_widget_set_size_request(widget, PixelsX(c.width), PixelsY(c.height));
  gtk_fixed_put(GTK_FIXED(fixed), widget, PixelsX(c.x), PixelsY(c.y));
  return widget;
}

intptr_t GtkDialogHost::Run(const DialogTemplate& dialog) {
  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window_), dialog.caption);
  gtk_window_set_resizable(GTK_WINDOW(window_), FALSE);
  gtk_window_set_position(GTK_WINDOW(window_), GTK_WIN_POS_CENTER);
  gtk_window_set_type_hint(GTK_WINDOW(window_), GDK_WINDOW_TYPE_HINT_DIALOG);
  gtk_widget_set_size_request(window_, PixelsX(dialog.width), PixelsY(dialog.height));
  g_signal_connect(window_, "key-press-event", G_CALLBACK(OnKey), this);
  g_signal_connect(window_, "delete-event", G_CALLBACK(OnDelete), this);
  g_signal_connect(window_, "destroy", G_CALLBACK(OnDestroy), this);

  GtkWidget* fixed = gtk_fixed_new();
  gtk_container_add(GTK_CONTAINER(window_), fixed);
  // Group boxes go in first so that the buttons inside them are drawn on top.
  GSList* group = nullptr;
  GtkWidget* default_button = nullptr;
  for (const DialogControl& c : dialog.controls) {
    if (c.kind == ControlKind::GroupBox) AddControl(fixed, c, &group);
  }
  GList* tab_order = nullptr;
  for (const DialogControl& c : dialog.controls) {
    if (c.kind == ControlKind::GroupBox) continue;
    GtkWidget* widget = AddControl(fixed, c, &group);
    if (c.kind == ControlKind::DefaultButton) default_button = widget;
    if (c.kind == ControlKind::DefaultButton || c.kind == ControlKind::RadioButton)
      tab_order = g_list_append(tab_order, widget);
  }
  // Tab follows the template's order of controls, round and round, as a
  // dialog's tab stops do (within a radio group GTK stops on the chosen
  // button only). Left to itself, GTK would order them by position, and a
  // group placed beside another would be skipped.
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  gtk_container_set_focus_chain(GTK_CONTAINER(fixed), tab_order);
  G_GNUC_END_IGNORE_DEPRECATIONS
  g_list_free(tab_order);

  Send(kWmInitDialog, 0);
  if (window_ != nullptr) {
    gtk_widget_show_all(window_);
    if (default_button != nullptr) {
      gtk_widget_grab_default(default_button);
      gtk_widget_grab_focus(default_button);
    }
  }
  while (!finished_) gtk_main_iteration();
  // Let the window disappear before anything else opens.
  while (gtk_events_pending()) gtk_main_iteration();
  return result_;
}

}  // namespace

intptr_t RunDialog(const DialogTemplate& dialog, const DialogProcedure& procedure) {
  if (CurrentBackend() == Backend::Headless) return -1;
  if (!gtk_init_check(nullptr, nullptr)) return -1;
  GtkDialogHost host(procedure);
  return host.Run(dialog);
}

}  // namespace platform
