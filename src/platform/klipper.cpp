/*
 * Hands text to Plasma's clipboard over a session-bus connection opened for that one call, then
 * closes it. A missing bus or a refused call ends silently on the thread.
 */
#include "klipper.hpp"

#include <systemd/sd-bus.h>

#include <system_error>
#include <thread>

namespace sorvane::platform {
namespace {

void call_klipper(const std::string& text) {
    sd_bus* bus = nullptr;
    if (sd_bus_open_user(&bus) < 0) return;
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_call_method(bus, "org.kde.klipper", "/klipper", "org.kde.klipper.klipper",
                       "setClipboardContents", &error, nullptr, "s", text.c_str());
    sd_bus_error_free(&error);
    sd_bus_flush_close_unref(bus);
}

}  // namespace

std::optional<Failure> copy_with_klipper(const std::string& text) {
    try {
        // std::thread copies `text`, so the detached thread never depends on the caller's string.
        std::thread(call_klipper, text).detach();
    } catch (const std::system_error& error) {
        return fail(error.code().message());
    }
    return std::nullopt;
}

}  // namespace sorvane::platform
