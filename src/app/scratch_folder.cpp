#include "scratch_folder.hpp"

#include <glib.h>
#include <stdlib.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <filesystem>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/environment.hpp"
#include "platform/process_list.hpp"

namespace sorvane::app {

namespace {

constexpr std::string_view PREFIX = "sorvane-scratch-";

// Whether the process is a running copy of the app (not gone, not a zombie, not a reused id).
bool running_copy(const std::string& pid) {
    std::uint32_t id = 0;
    const auto [end, error] = std::from_chars(pid.data(), pid.data() + pid.size(), id);
    if (error != std::errc() || end != pid.data() + pid.size()) return false;
    const auto process = platform::find_process(id);
    return process && process->name == "sorvane";
}

// Scratch folders of copies that were killed before they could remove their own.
void remove_abandoned(const std::string& parent) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(parent, error)) {
        std::string name = entry.path().filename().string();
        if (!name.starts_with(PREFIX)) continue;
        std::string pid = name.substr(PREFIX.size(), name.find('-', PREFIX.size()) - PREFIX.size());
        if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) continue;
        if (running_copy(pid)) continue;
        std::error_code ignored;
        std::filesystem::remove_all(entry.path(), ignored);
    }
}

}  // namespace

ScratchFolder::ScratchFolder() {
    const std::string parent =
        platform::environment_text("XDG_RUNTIME_DIR").value_or(g_get_tmp_dir());
    remove_abandoned(parent);
    std::string pattern =
        parent + "/" + std::string(PREFIX) + std::to_string(::getpid()) + "-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (::mkdtemp(name.data()) != nullptr) path_ = name.data();
}

ScratchFolder::~ScratchFolder() {
    if (path_.empty()) return;
    // The engine's helper processes may still be writing while the app ends, so a file can appear
    // after its folder was emptied; try again for a moment before leaving the rest to the next
    // start.
    for (int attempt = 0; attempt < 20; ++attempt) {
        std::error_code error;
        std::filesystem::remove_all(path_, error);
        if (!error && !std::filesystem::exists(path_, error)) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

}  // namespace sorvane::app
