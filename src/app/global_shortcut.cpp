#include "global_shortcut.hpp"

#include <keybinder.h>

#include <cstdio>
#include <string>

#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

#include "lib/hotkey_cell.hpp"
#include "page_bridge.hpp"

namespace sorvane::app {
namespace {

constexpr const char* ACCELERATOR = "<Ctrl><Shift>space";

GtkWindow* find_main_window() {
    GList* windows = gtk_window_list_toplevels();
    GtkWindow* found = nullptr;
    for (GList* item = windows; item != nullptr; item = item->next)
        if (g_strcmp0(gtk_widget_get_name(GTK_WIDGET(item->data)), MAIN_WINDOW_LABEL) == 0)
            found = GTK_WINDOW(item->data);
    g_list_free(windows);
    return found;
}

WebKitWebView* page_view = nullptr;

// Runs on the main loop for each press (keybinder does not report releases).
void on_shortcut(const char*, void*) {
    GtkWindow* window = find_main_window();
    if (window == nullptr) return;
    gtk_window_deiconify(window);
    gtk_widget_show(GTK_WIDGET(window));
    gtk_window_present_with_time(window, keybinder_get_current_event_time());
    send_page_event(page_view, "sv-focus");
}

bool x11_session() {
#ifdef GDK_WINDOWING_X11
    return GDK_IS_X11_DISPLAY(gdk_display_get_default());
#else
    return false;
#endif
}

void ignore_message(const gchar*, GLogLevelFlags, const gchar*, gpointer) {}

// keybinder warns on its own when a binding fails; the one line about it is ours.
bool bind_quietly() {
    guint handler = g_log_set_handler(nullptr, G_LOG_LEVEL_WARNING, ignore_message, nullptr);
    bool bound = keybinder_bind(ACCELERATOR, on_shortcut, nullptr);
    g_log_remove_handler(nullptr, handler);
    return bound;
}

void shortcut_unavailable(const std::string& reason) {
    std::fprintf(stderr, "Sorvane: shortcut %s unavailable: %s\n", HOTKEY_LABEL, reason.c_str());
    hotkey_failed(reason);
}

}  // namespace

void register_global_shortcut(WebKitWebView* view) {
    if (!x11_session()) {
        shortcut_unavailable("global shortcuts need an X11 session");
        return;
    }
    keybinder_init();
    page_view = view;
    if (bind_quietly()) {
        hotkey_registered();
    } else {
        shortcut_unavailable("another program already holds it");
    }
}

}  // namespace sorvane::app
