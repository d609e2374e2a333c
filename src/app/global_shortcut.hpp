#pragma once

#include <webkit2/webkit2.h>

namespace sorvane::app {

// Registers the global shortcut that brings the window forward: keybinder on an X11 display, the
// desktop portal on a Wayland display. Never waits: the portal answers later on the main loop.
// When the shortcut cannot be had, one line goes to standard error and the app runs on without it.
void register_global_shortcut(WebKitWebView* view);

}  // namespace sorvane::app
