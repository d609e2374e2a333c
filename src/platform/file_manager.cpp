#include "file_manager.hpp"

#include <systemd/sd-bus.h>

#include <cerrno>
#include <cstdlib>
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

// Whether the bus can hand a call to a file manager: one owns the name, or the bus can start one.
// Only the bus itself is asked, so this answers at once even when the file manager is slow.
bool file_manager_reachable(sd_bus* bus) {
    char** owned = nullptr;
    char** startable = nullptr;
    if (sd_bus_list_names(bus, &owned, &startable) < 0) return false;
    bool found = false;
    for (char** names : {owned, startable}) {
        for (char** name = names; name != nullptr && *name != nullptr; ++name) {
            found = found || std::strcmp(*name, SERVICE) == 0;
            free(*name);
        }
        free(names);
    }
    return found;
}

// One FileManager1 call with a single URI and an empty start-up id; true when it was shown.
bool call_file_manager(sd_bus* bus, const char* method, const std::string& uri) {
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    const int result = sd_bus_call_method(bus, SERVICE, OBJECT, INTERFACE, method, &error, &reply,
                                          "ass", 1, uri.c_str(), "");
    sd_bus_message_unref(reply);
    sd_bus_error_free(&error);
    return result >= 0;
}

// The file manager answers in its own time, so its call runs on a thread of its own; when it fails
// or times out, the folder is opened with xdg-open after all (a late file manager may then show
// a second window, which is better than none).
void call_then_fall_back(sd_bus* bus, const char* method, const std::string& uri,
                         const std::string& fallback) {
    const bool shown = call_file_manager(bus, method, uri);
    sd_bus_flush_close_unref(bus);
    if (!shown) xdg_open(fallback);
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

// Hands the item to the file manager when the session bus has one; otherwise, or when the call
// cannot be started, to xdg-open at once, whose failure to start is the answer.
std::optional<Failure> start_hand_off(const char* method, std::string uri, std::string fallback) {
    sd_bus* bus = nullptr;
    if (sd_bus_open_user(&bus) < 0) return xdg_open(fallback);
    if (!file_manager_reachable(bus)) {
        sd_bus_flush_close_unref(bus);
        return xdg_open(fallback);
    }
    try {
        std::thread(call_then_fall_back, bus, method, std::move(uri), fallback).detach();
    } catch (const std::system_error&) {
        sd_bus_flush_close_unref(bus);
        return xdg_open(fallback);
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
