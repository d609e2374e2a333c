#pragma once

#include <webkit2/webkit2.h>

namespace sorvane::app {

// Grabs Ctrl Shift Space on the X11 display with keybinder; the outcome goes to the shortcut cell.
void bind_x11_shortcut(WebKitWebView* view);

}  // namespace sorvane::app
