#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace sorvane::testing {

// One visited page as a browser stores it; no time means the column is NULL.
struct PageRow {
    std::string url;
    std::optional<std::string> title;
    std::optional<std::int64_t> unix_ms;
};

std::int64_t chrome_time(std::int64_t unix_ms);   // microseconds since 1601
std::int64_t firefox_time(std::int64_t unix_ms);  // microseconds since 1970

// A "History" file with Chromium's own urls and visits tables, in its rollback-journal mode.
void write_chrome_history(const std::string& path, const std::vector<PageRow>& rows);

// A "places.sqlite" file with Firefox's moz_places, moz_historyvisits and moz_origins tables, in
// the WAL mode Firefox uses.
void write_firefox_places(const std::string& path, const std::vector<PageRow>& rows);

// Runs SQL on a database file, creating it when absent; throws with SQLite's text on failure.
void sqlite_exec(const std::string& path, const std::string& sql);

// Every file below a folder with its bytes and modification time, to show that nothing changed.
struct FileState {
    std::string bytes;
    std::int64_t mtime_ns = 0;
    bool operator==(const FileState&) const = default;
};
std::map<std::string, FileState> snapshot_folder(const std::string& folder);

}  // namespace sorvane::testing
