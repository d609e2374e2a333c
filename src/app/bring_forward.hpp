#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace sorvane::app {

inline constexpr const char* MAIN_WINDOW_LABEL = "main";

// What the global shortcut does: un-minimise, show and focus the main window (each step tried even
// when the one before did nothing), then "sv-focus" to the page. `event_time` is the press's X11
// time; `activation_token`, when the desktop handed one with the press, lets a Wayland compositor
// give the focus to a window the user did not click.
void bring_forward(WebKitWebView* view, guint32 event_time, const char* activation_token);

}  // namespace sorvane::app
