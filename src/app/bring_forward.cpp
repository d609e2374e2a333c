#include "bring_forward.hpp"

#ifdef GDK_WINDOWING_WAYLAND
#include <gdk/gdkwayland.h>
#endif
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

#include "page_bridge.hpp"

namespace sorvane::app {
namespace {

GtkWindow* find_main_window() {
    GList* windows = gtk_window_list_toplevels();
    GtkWindow* found = nullptr;
    for (GList* item = windows; item != nullptr; item = item->next)
        if (g_strcmp0(gtk_widget_get_name(GTK_WIDGET(item->data)), MAIN_WINDOW_LABEL) == 0)
            found = GTK_WINDOW(item->data);
    g_list_free(windows);
    return found;
}

// GDK hands the token to the compositor with the next focus request (xdg-activation), or on X11
// ends the start's launch feedback and takes its time for the focus request.
void use_activation_token(const char* token) {
    if (token == nullptr || *token == '\0') return;
    GdkDisplay* display = gdk_display_get_default();
#ifdef GDK_WINDOWING_WAYLAND
    if (GDK_IS_WAYLAND_DISPLAY(display))
        gdk_wayland_display_set_startup_notification_id(display, token);
#endif
#ifdef GDK_WINDOWING_X11
    if (GDK_IS_X11_DISPLAY(display)) gdk_x11_display_set_startup_notification_id(display, token);
#endif
    (void)display;
}

}  // namespace

void bring_forward(WebKitWebView* view, guint32 event_time, const char* activation_token) {
    GtkWindow* window = find_main_window();
    if (window == nullptr) return;
    gtk_window_deiconify(window);
    gtk_widget_show(GTK_WIDGET(window));
    use_activation_token(activation_token);
    gtk_window_present_with_time(window, event_time);
    send_page_event(view, "sv-focus");
}

}  // namespace sorvane::app
