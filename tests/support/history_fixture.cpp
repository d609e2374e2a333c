/*
 * Builds small browser history databases with SQLite and records the state of a folder for later
 * comparison. Both history writers take the same path: a Db opens the file, the schema runs,
 * insert_rows adds the pages with their times converted to that browser's clock, and a last
 * statement derives the visits from the stored pages. The visits must come last because they copy
 * the ids and times of the page rows.
 */
#include "history_fixture.hpp"

#include <sqlite3.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "fixture.hpp"

namespace sorvane::testing {
namespace {

// From 1601 to 1970 there are 134,774 days, or 11,644,473,600 seconds, here in microseconds.
constexpr std::int64_t epoch_gap_us = 11'644'473'600'000'000;

// In urls, last_visit_time is NOT NULL and has no default, so an insert must give it a value. In
// visits only url and visit_time need one.
const char* chrome_schema = R"(
CREATE TABLE meta(key LONGVARCHAR NOT NULL UNIQUE PRIMARY KEY, value LONGVARCHAR);
CREATE TABLE urls(id INTEGER PRIMARY KEY AUTOINCREMENT,url LONGVARCHAR,title LONGVARCHAR,visit_count INTEGER DEFAULT 0 NOT NULL,typed_count INTEGER DEFAULT 0 NOT NULL,last_visit_time INTEGER NOT NULL,hidden INTEGER DEFAULT 0 NOT NULL);
CREATE INDEX urls_url_index ON urls (url);
CREATE TABLE visits(id INTEGER PRIMARY KEY AUTOINCREMENT,url INTEGER NOT NULL,visit_time INTEGER NOT NULL,from_visit INTEGER,external_referrer_url TEXT,transition INTEGER DEFAULT 0 NOT NULL,segment_id INTEGER,visit_duration INTEGER DEFAULT 0 NOT NULL,incremented_omnibox_typed_score BOOLEAN DEFAULT FALSE NOT NULL,opener_visit INTEGER,originator_cache_guid TEXT,originator_visit_id INTEGER,originator_from_visit INTEGER,originator_opener_visit INTEGER,is_known_to_sync BOOLEAN DEFAULT FALSE NOT NULL,consider_for_ntp_most_visited BOOLEAN DEFAULT FALSE NOT NULL,visited_link_id INTEGER DEFAULT 0 NOT NULL,app_id TEXT);
CREATE INDEX visits_url_index ON visits (url);
CREATE INDEX visits_time_index ON visits (visit_time);
INSERT INTO meta VALUES('version','70');
)";

// The journal mode is stored in the file, so later connections use WAL too. The unique index
// covers url_hash and url together, and origin_id may be NULL, so pages need no row in
// moz_origins.
const char* firefox_schema = R"(
PRAGMA journal_mode = WAL;
PRAGMA user_version = 78;
CREATE TABLE moz_origins ( id INTEGER PRIMARY KEY, prefix TEXT NOT NULL, host TEXT NOT NULL, frecency INTEGER NOT NULL, recalc_frecency INTEGER NOT NULL DEFAULT 0, alt_frecency INTEGER, recalc_alt_frecency INTEGER NOT NULL DEFAULT 0, block_until_ms INTEGER, block_pages_until_ms INTEGER, UNIQUE (host, prefix) );
CREATE TABLE moz_places (   id INTEGER PRIMARY KEY, url LONGVARCHAR, title LONGVARCHAR, rev_host LONGVARCHAR, visit_count INTEGER DEFAULT 0, hidden INTEGER DEFAULT 0 NOT NULL, typed INTEGER DEFAULT 0 NOT NULL, frecency INTEGER DEFAULT -1 NOT NULL, last_visit_date INTEGER , guid TEXT, foreign_count INTEGER DEFAULT 0 NOT NULL, url_hash INTEGER DEFAULT 0 NOT NULL , description TEXT, preview_image_url TEXT, site_name TEXT, origin_id INTEGER REFERENCES moz_origins(id), recalc_frecency INTEGER NOT NULL DEFAULT 0, alt_frecency INTEGER, recalc_alt_frecency INTEGER NOT NULL DEFAULT 0);
CREATE TABLE moz_historyvisits (  id INTEGER PRIMARY KEY, from_visit INTEGER, place_id INTEGER, visit_date INTEGER, visit_type INTEGER, session INTEGER, source INTEGER DEFAULT 0 NOT NULL, triggeringPlaceId INTEGER, userContextId INTEGER NOT NULL DEFAULT 0);
CREATE UNIQUE INDEX moz_places_url_hashindex ON moz_places (url_hash, url);
CREATE INDEX moz_places_lastvisitdateindex ON moz_places (last_visit_date);
)";

// Owns one connection for a scope. Closing the last connection to a WAL database normally folds
// its log into the main file.
struct Db {
    sqlite3* handle = nullptr;
    explicit Db(const std::string& path) {
        make_folders(std::filesystem::path(path).parent_path().string());
        if (sqlite3_open(path.c_str(), &handle) != SQLITE_OK)
            throw std::runtime_error("cannot create " + path);
    }
    ~Db() { sqlite3_close(handle); }
    void exec(const std::string& sql) {
        char* message = nullptr;
        if (sqlite3_exec(handle, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
            // SQLite allocated the message, so its text is copied before sqlite3_free releases it.
            std::string text = message ? message : "?";
            sqlite3_free(message);
            throw std::runtime_error("SQL failed: " + text);
        }
    }
};

// A missing title becomes NULL, while an empty one is stored as empty text, so tests can tell the
// two cases apart.
void bind_optional_text(sqlite3_stmt* statement, int index,
                        const std::optional<std::string>& text) {
    if (text)
        sqlite3_bind_text(statement, index, text->data(), static_cast<int>(text->size()),
                          SQLITE_TRANSIENT);
    else
        sqlite3_bind_null(statement, index);
}

// The SQL must take the URL as ?1, the title as ?2 and the time as ?3. convert is called only for
// rows that have a time; zero_when_unvisited chooses between 0 and NULL for the others.
void insert_rows(Db& db, const char* sql, const std::vector<PageRow>& rows,
                 std::int64_t (*convert)(std::int64_t), bool zero_when_unvisited) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db.handle, sql, -1, &statement, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db.handle));
    // One transaction for all rows avoids a separate commit, with its disk sync, for each insert.
    db.exec("BEGIN");
    for (const auto& row : rows) {
        sqlite3_bind_text(statement, 1, row.url.data(), static_cast<int>(row.url.size()),
                          SQLITE_TRANSIENT);
        bind_optional_text(statement, 2, row.title);
        if (row.unix_ms)
            sqlite3_bind_int64(statement, 3, convert(*row.unix_ms));
        else if (zero_when_unvisited)
            sqlite3_bind_int64(statement, 3, 0);
        else
            sqlite3_bind_null(statement, 3);
        if (sqlite3_step(statement) != SQLITE_DONE)
            throw std::runtime_error(sqlite3_errmsg(db.handle));
        // A stepped statement must be reset before it can be bound again. Bindings survive a
        // reset, but each pass sets all three, so no value leaks from one row to the next.
        sqlite3_reset(statement);
    }
    db.exec("COMMIT");
    sqlite3_finalize(statement);
}

}  // namespace

// The Unix time 1000 ms gives 1,000,000 + 11,644,473,600,000,000 = 11,644,473,601,000,000.
std::int64_t chrome_time(std::int64_t unix_ms) {
    return unix_ms * 1000 + epoch_gap_us;
}

std::int64_t firefox_time(std::int64_t unix_ms) {
    return unix_ms * 1000;
}

void write_chrome_history(const std::string& path, const std::vector<PageRow>& rows) {
    Db db(path);
    db.exec(chrome_schema);
    // Chromium's column is NOT NULL; a page never visited keeps 0 there.
    insert_rows(db, "INSERT INTO urls(url, title, last_visit_time) VALUES (?1, ?2, ?3)", rows,
                chrome_time, true);
    // Each page gets exactly one visit, at its last visit time; for a page without a time that is
    // 0.
    db.exec("INSERT INTO visits(url, visit_time) SELECT id, last_visit_time FROM urls");
}

void write_firefox_places(const std::string& path, const std::vector<PageRow>& rows) {
    Db db(path);
    db.exec(firefox_schema);
    // The length of the URL fills url_hash. Two URLs of equal length share that value without a
    // clash, but the same URL twice breaks the unique index and throws. Six random bytes in hex
    // give a guid of 12 characters.
    insert_rows(db,
                "INSERT INTO moz_places(url, title, last_visit_date, url_hash, guid) "
                "VALUES (?1, ?2, ?3, length(?1), hex(randomblob(6)))",
                rows, firefox_time, false);
    db.exec(
        "INSERT INTO moz_historyvisits(place_id, visit_date, visit_type) "
        "SELECT id, last_visit_date, 1 FROM moz_places WHERE last_visit_date IS NOT NULL");
}

void sqlite_exec(const std::string& path, const std::string& sql) {
    Db db(path);
    db.exec(sql);
}

// The map is keyed by path, so added and removed entries show up in a comparison as well as
// changed ones. Folders and links are recorded too, with their times but no bytes, since lstat
// looks at a link itself and not at its target.
std::map<std::string, FileState> snapshot_folder(const std::string& folder) {
    std::map<std::string, FileState> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        struct stat info {};
        if (lstat(entry.path().c_str(), &info) != 0) continue;
        FileState state;
        // A time of 2 s and 5 ns becomes 2,000,000,005.
        state.mtime_ns =
            static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
        if (S_ISREG(info.st_mode)) {
            std::ifstream in(entry.path(), std::ios::binary);
            std::ostringstream bytes;
            bytes << in.rdbuf();
            state.bytes = bytes.str();
        }
        files[entry.path().string()] = std::move(state);
    }
    return files;
}

}  // namespace sorvane::testing
