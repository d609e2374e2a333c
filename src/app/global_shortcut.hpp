#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace sorvane::app {

inline constexpr const char* MAIN_WINDOW_LABEL = "main";

// Registers Ctrl Shift Space and records the outcome in the shortcut cell. When the shortcut
// cannot be had, one line goes to standard error and the app runs on without it.
void register_global_shortcut(WebKitWebView* view);

}  // namespace sorvane::app
