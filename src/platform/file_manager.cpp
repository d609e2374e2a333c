#include "file_manager.hpp"

#include <systemd/sd-bus.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <thread>

#include "file_uri.hpp"
#include "xdg_open.hpp"

namespace sorvane {
namespace {

constexpr const char* SERVICE = "org.freedesktop.FileManager1";
constexpr const char* OBJECT = "/org/freedesktop/FileManager1";
constexpr const char* INTERFACE = "org.freedesktop.FileManager1";
constexpr const char* TRASH_URI = "trash:///";

enum class BusAnswer { Shown, NoFileManager, Unknown };

// After an error the file manager did not show anything, so the fallback may open the folder.
// After a timeout it may still be starting up and show the item later; opening the folder as
// well would give the user two windows.
BusAnswer classify_failure(int result, const sd_bus_error& error) {
    if (result == -ETIMEDOUT || sd_bus_error_has_name(&error, SD_BUS_ERROR_NO_REPLY))
        return BusAnswer::Unknown;
    return BusAnswer::NoFileManager;
}

// One FileManager1 call with a single URI and an empty start-up id, on a private connection to
// the session bus (the user's, or the one DBUS_SESSION_BUS_ADDRESS names).
BusAnswer call_file_manager(const char* method, const std::string& uri) {
    sd_bus* bus = nullptr;
    if (sd_bus_open_user(&bus) < 0) return BusAnswer::NoFileManager;
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    int result = sd_bus_call_method(bus, SERVICE, OBJECT, INTERFACE, method, &error, &reply, "ass",
                                    1, uri.c_str(), "");
    BusAnswer answer = result >= 0 ? BusAnswer::Shown : classify_failure(result, error);
    sd_bus_message_unref(reply);
    sd_bus_error_free(&error);
    sd_bus_flush_close_unref(bus);
    return answer;
}

void hand_off(const char* method, const std::string& uri, const std::string& fallback) {
    if (call_file_manager(method, uri) == BusAnswer::NoFileManager) xdg_open(fallback);
}

std::string without_trailing_slashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

std::string containing_folder(const std::string& item) {
    std::size_t slash = item.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : item.substr(0, slash);
}

std::optional<Failure> start_hand_off(const char* method, std::string uri, std::string fallback) {
    try {
        std::thread(hand_off, method, std::move(uri), std::move(fallback)).detach();
    } catch (const std::system_error& error) {
        return fail(error.code().message());
    }
    return std::nullopt;
}

}  // namespace

std::optional<Failure> show_item_in_file_manager(const std::string& absolute_path) {
    std::string item = without_trailing_slashes(absolute_path);
    return start_hand_off("ShowItems", file_uri(item), containing_folder(item));
}

std::optional<Failure> show_trash_in_file_manager() {
    return start_hand_off("ShowFolders", TRASH_URI, TRASH_URI);
}

}  // namespace sorvane
