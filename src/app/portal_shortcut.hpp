#pragma once

#include <webkit2/webkit2.h>

namespace sorvane::app {

// Binds the global shortcut through the desktop portal (org.freedesktop.portal.GlobalShortcuts on
// the session bus), for Wayland sessions where no program may grab keys itself. Returns at once:
// each answer of the portal arrives on the main loop, the outcome goes to the shortcut cell, and a
// press brings the window forward.
void bind_portal_shortcut(WebKitWebView* view);

}  // namespace sorvane::app
