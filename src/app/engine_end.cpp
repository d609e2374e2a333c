#include "engine_end.hpp"

#include <chrono>
#include <thread>

#include "platform/process_list.hpp"

namespace sorvane::app {

namespace {

constexpr auto ENGINE_PATIENCE = std::chrono::seconds(3);

// The engine's own processes among this one's children (a file manager a reveal started is not
// waited for).
bool engine_running() {
    for (const auto& child : platform::own_child_processes())
        if (child.name.starts_with("WebKit")) return true;
    return false;
}

}  // namespace

void end_page_engine(GtkWindow* window) {
    if (window != nullptr) gtk_widget_destroy(GTK_WIDGET(window));
    const auto deadline = std::chrono::steady_clock::now() + ENGINE_PATIENCE;
    // The loop keeps turning so the engine can tell its processes to go and reap them.
    while (engine_running() && std::chrono::steady_clock::now() < deadline) {
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

}  // namespace sorvane::app
