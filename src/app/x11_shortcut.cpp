#include "x11_shortcut.hpp"

#include <keybinder.h>

#include "bring_forward.hpp"
#include "lib/hotkey_cell.hpp"
#include "shortcut_outcome.hpp"

namespace sorvane::app {
namespace {

constexpr const char* ACCELERATOR = "<Ctrl><Shift>space";

WebKitWebView* page_view = nullptr;

// Runs on the main loop for each press (keybinder does not report releases).
void on_shortcut(const char*, void*) {
    bring_forward(page_view, keybinder_get_current_event_time(), nullptr);
}

void ignore_message(const gchar*, GLogLevelFlags, const gchar*, gpointer) {}

// keybinder warns on its own when a binding fails; the one line about it is ours.
bool bind_quietly() {
    guint handler = g_log_set_handler(nullptr, G_LOG_LEVEL_WARNING, ignore_message, nullptr);
    bool bound = keybinder_bind(ACCELERATOR, on_shortcut, nullptr);
    g_log_remove_handler(nullptr, handler);
    return bound;
}

}  // namespace

void bind_x11_shortcut(WebKitWebView* view) {
    keybinder_init();
    page_view = view;
    if (bind_quietly()) {
        hotkey_registered();
    } else {
        shortcut_unavailable("another program already holds it");
    }
}

}  // namespace sorvane::app
