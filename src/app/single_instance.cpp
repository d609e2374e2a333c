#include "single_instance.hpp"

#include <gtk/gtk.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bring_forward.hpp"
#include "launch_arguments.hpp"
#include "page_bridge.hpp"

namespace sorvane::app {
namespace {

constexpr std::string_view TOKEN_SWITCH = "--activation-token=";

// The token the desktop gave this start for raising a window (Wayland's xdg-activation, or the X11
// startup id), passed on as an argument: the open window needs it to come forward, and nothing
// else of this start's environment is sent.
std::optional<std::string> activation_token_switch() {
    for (const char* name : {"XDG_ACTIVATION_TOKEN", "DESKTOP_STARTUP_ID"}) {
        const char* token = std::getenv(name);
        if (token != nullptr && *token != '\0') return std::string(TOKEN_SWITCH) + token;
    }
    return std::nullopt;
}

int on_command_line(GApplication*, GApplicationCommandLine* line, gpointer view) {
    int argc = 0;
    char** argv = g_application_command_line_get_arguments(line, &argc);
    if (const auto words = launch_search(argc, argv))
        send_page_search(WEBKIT_WEB_VIEW(view), *words);
    const auto token = switch_value(argc, argv, TOKEN_SWITCH);
    bring_forward(WEBKIT_WEB_VIEW(view), GDK_CURRENT_TIME, token ? token->c_str() : nullptr);
    g_strfreev(argv);
    return 0;
}

}  // namespace

bool SingleInstance::handed_to_open_window(int argc, char** argv, bool may_hand_over) {
    application_ = g_application_new(SORVANE_APP_ID, G_APPLICATION_HANDLES_COMMAND_LINE);
    // Without a session bus this start is the only one it can know of.
    if (!g_application_register(application_, nullptr, nullptr) ||
        !g_application_get_is_remote(application_))
        return false;
    if (!may_hand_over) {
        release();
        return false;
    }
    std::vector<char*> forwarded(argv, argv + argc);
    auto token = activation_token_switch();
    if (token) forwarded.push_back(token->data());
    forwarded.push_back(nullptr);
    const int status =
        g_application_run(application_, static_cast<int>(forwarded.size() - 1), forwarded.data());
    if (status == 0) return true;
    // The open window did not take it (it was closing): this start opens a window of its own.
    release();
    return false;
}

void SingleInstance::receive_starts(WebKitWebView* view) {
    if (application_ != nullptr)
        g_signal_connect(application_, "command-line", G_CALLBACK(on_command_line), view);
}

void SingleInstance::release() {
    if (application_ != nullptr) g_object_unref(application_);
    application_ = nullptr;
}

}  // namespace sorvane::app
