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
namespace {

bool x11_display(GdkDisplay* display) {
#ifdef GDK_WINDOWING_X11
    return GDK_IS_X11_DISPLAY(display);
#else
    return false;
#endif
}

bool wayland_display(GdkDisplay* display) {
#ifdef GDK_WINDOWING_WAYLAND
    return GDK_IS_WAYLAND_DISPLAY(display);
#else
    return false;
#endif
}

}  // namespace

void register_global_shortcut(WebKitWebView* view) {
    GdkDisplay* display = gdk_display_get_default();
    if (x11_display(display)) {
        bind_x11_shortcut(view);
    } else if (wayland_display(display)) {
        bind_portal_shortcut(view);
    } else {
        shortcut_unavailable("global shortcuts need an X11 or Wayland session");
    }
}

}  // namespace sorvane::app
