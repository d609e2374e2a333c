#include "global_shortcut.hpp"

#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif
#ifdef GDK_WINDOWING_WAYLAND
#include <gdk/gdkwayland.h>
#endif

#include "portal_shortcut.hpp"
#include "shortcut_outcome.hpp"
#include "x11_shortcut.hpp"

namespace sorvane::app {

// Each display kind is asked about only where GDK was built with it.
void register_global_shortcut(WebKitWebView* view) {
    [[maybe_unused]] GdkDisplay* display = gdk_display_get_default();
#ifdef GDK_WINDOWING_X11
    if (GDK_IS_X11_DISPLAY(display)) return bind_x11_shortcut(view);
#endif
#ifdef GDK_WINDOWING_WAYLAND
    if (GDK_IS_WAYLAND_DISPLAY(display)) return bind_portal_shortcut(view);
#endif
    shortcut_unavailable("global shortcuts need an X11 or Wayland session");
}

}  // namespace sorvane::app
