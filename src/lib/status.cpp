/*
 * Builds the status record: one entry for each kind of source, plus facts about the program and
 * platform. The source entries share one shape, made by source_entry. files_status picks between
 * an index kept by the system and Sorvane's own walk of the home folder, and the public entry
 * functions turn plain values into JSON, apart from the code that looks those values up. The
 * record is gathered anew each time the job runs.
 */
#include "status.hpp"

#include <chrono>

#include "hotkey_cell.hpp"
#include "platform/environment.hpp"
#include "platform/file_info.hpp"
#include "platform/platform_texts.hpp"
#include "sources/files/walk_registry.hpp"
#include "sources/history/browser_profiles.hpp"

namespace sorvane {
namespace {

// "age_ms" is left out when there is no age, while the other keys are present in every entry.
Json source_entry(const char* id, const char* label, bool available, const std::string& mode,
                  std::optional<std::int64_t> age_ms, bool degraded, const std::string& note) {
    Json entry = Json::object();
    entry["id"] = id;
    entry["label"] = label;
    entry["available"] = available;
    entry["mode"] = mode;
    if (age_ms) entry["age_ms"] = *age_ms;
    entry["degraded"] = degraded;
    entry["note"] = note;
    return entry;
}

Json files_entry(const std::string& mode, std::optional<std::int64_t> age_ms, bool degraded,
                 const std::string& note) {
    return source_entry("files", "Files on this computer", true, mode, age_ms, degraded, note);
}

// "/usr/bin/plocate" gives "plocate"; a name without a slash stays as it is.
std::string program_name(const std::string& program) {
    auto slash = program.rfind('/');
    return slash == std::string::npos ? program : program.substr(slash + 1);
}

// Milliseconds since the file was last written; negative when its time lies in the future.
std::optional<std::int64_t> file_age_ms(const std::string& path) {
    // No age makes system_index_entry report a locate index as degraded, so an unknown or
    // unreadable database counts as old.
    if (path.empty()) return std::nullopt;
    auto info = platform::look_at(path);
    if (!info) return std::nullopt;
    auto written = std::chrono::nanoseconds(info->modified_ns);
    auto now = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::milliseconds>(now - written).count();
}

Json files_status() {
    IndexKind kind = index_kind();
    // Only the locate kind is asked for the age of a database file; the other system indexes are
    // described without one.
    if (kind.type != IndexKind::Type::HomeWalk)
        return system_index_entry(kind, kind.type == IndexKind::Type::LocateProgram
                                            ? file_age_ms(kind.database)
                                            : std::nullopt);
    const auto home = platform::home_folder();
    // Without a home folder there is nothing to walk, so the entry shows zero files and a complete
    // listing.
    if (!home) return home_walk_entry(0, true);
    WalkHandle walk = walk_for(*home);
    // The guard lasts until the entry is built, so the count and the flags are read under one
    // lock. It is declared after the handle and is therefore released before the handle goes.
    std::lock_guard guard(walk->lock);
    return home_walk_entry(walk->paths.size(), walk->complete, walk->out_of_memory, !walk->ended());
}

Json tabs_status() {
    return source_entry("tabs", "Open tabs", false, platform_texts::tabs_status, std::nullopt,
                        false, platform_texts::tabs_note);
}

// The browsers whose history databases were found, in discovery order.
std::vector<std::string> history_browsers() {
    std::vector<std::string> browsers;
    for (auto& profile : discover_profiles()) browsers.push_back(std::move(profile.browser));
    return browsers;
}

Json processes_status() {
    return source_entry("proc", "Running processes", true,
                        "process list, as a task manager shows it", 0, false,
                        "Other users' processes may show without their program path unless "
                        "Sorvane runs with more rights.");
}

}  // namespace

// Running out of memory outranks complete in the wording, so a walk with both flags set reads as
// cut short. The entry is degraded in each of these states, because it stands in for a system
// index.
Json home_walk_entry(std::size_t count, bool complete, bool out_of_memory, bool walking) {
    const char* state = out_of_memory ? ", cut short: memory ran out"
                        : complete    ? ", complete"
                                      : ", still going";
    Json entry = files_entry(
        "walking your home folder, in memory", std::nullopt, true,
        "No system index found, so Sorvane lists your home folder into memory (" +
            std::to_string(count) + " so far" + state + "). It is dropped when the app closes.");
    entry["walking"] = walking;
    return entry;
}

Json system_index_entry(const IndexKind& kind, std::optional<std::int64_t> age_ms) {
    switch (kind.type) {
        case IndexKind::Type::WindowsSearch:
            return files_entry("system index (Windows Search)", std::nullopt, false,
                               "Only locations Windows indexes are searched, usually your user "
                               "folders. Add more in Windows' Indexing Options.");
        case IndexKind::Type::Spotlight:
            return files_entry("system index (Spotlight)", std::nullopt, false,
                               "Folders Spotlight is told to skip are not searched.");
        // Other kinds leave the switch and are described below by their program's name and the age
        // of their index.
        default:
            break;
    }
    // An age of exactly FRESH_INDEX_MS is still fresh, and so is a negative one, from a file dated
    // in the future. A missing age is not.
    bool fresh = age_ms && *age_ms <= FRESH_INDEX_MS;
    return files_entry("system index (" + program_name(kind.program) + ")", age_ms, !fresh,
                       fresh ? "Read from the index your system already keeps. Sorvane keeps no "
                               "index of its own."
                             : "The system index looks old, so very new files may be missing. It "
                               "refreshes on the system's own schedule.");
}

Json history_entry(const std::vector<std::string>& browsers) {
    std::string names;
    const std::string* previous = nullptr;
    for (const auto& browser : browsers) {
        // Drops only neighbouring repeats, such as several profiles of one browser found in a row:
        // A, A, B gives "A, B", but A, B, A keeps all three. The pointer stays valid because the
        // list is not changed during the loop.
        if (previous != nullptr && *previous == browser) continue;
        if (!names.empty()) names += ", ";
        names += browser;
        previous = &browser;
    }
    // An empty list of names both marks the source unavailable and selects the other mode text.
    return source_entry("history", "Browser history", !names.empty(),
                        names.empty() ? "no supported browser found" : "read-only from " + names,
                        std::nullopt, false,
                        "Private windows keep no history, so they cannot be found. Visits from "
                        "the last few minutes may not show while a browser is open.");
}

Json status_record() {
    Json record = Json::object();
    record["version"] = SORVANE_VERSION;
    record["platform"] = platform_texts::platform;
    record["sources"] = Json::array(
        {files_status(), tabs_status(), history_entry(history_browsers()), processes_status()});
    // The build's library check keeps every networking library out of the core.
    record["network_libraries"] = false;
    auto hotkey = hotkey_label();
    // The key is present even without a hotkey label, and then holds null.
    record["hotkey"] = hotkey ? Json(*hotkey) : Json(nullptr);
    record["bin"] = platform_texts::bin_label;
    record["can_restore"] = true;
    return record;
}

Result<Job> prepare_status(Json&) {
    // The record is built inside the job, not while preparing it, so it shows the state at the
    // time the job runs.
    return Job([]() -> Result<Json> { return status_record(); });
}

}  // namespace sorvane
