#include "profile_query.hpp"

#include <sqlite3.h>

#include <memory>
#include <optional>
#include <string_view>

#include "base/secure_zero.hpp"
#include "base/unicode.hpp"
#include "history_query.hpp"

namespace sorvane {
namespace {

struct DatabaseCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct StatementFinalizer {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Database = std::unique_ptr<sqlite3, DatabaseCloser>;
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

// The patterns hold what the user typed: SQLite reads them in place and they are zeroed after.
struct BoundPatterns {
    std::vector<std::string> texts;
    ~BoundPatterns() { secure_wipe(texts); }
};

Result<Database> open_read_only(const std::string& path) {
    sqlite3* raw = nullptr;
    const std::string uri = database_uri(path);
    int rc = sqlite3_open_v2(uri.c_str(), &raw,
                             SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
    Database db(raw);
    if (rc != SQLITE_OK) return fail(db ? sqlite3_errmsg(db.get()) : sqlite3_errstr(rc));
    return db;
}

std::optional<std::string_view> text_column(sqlite3_stmt* row, int column) {
    if (sqlite3_column_type(row, column) != SQLITE_TEXT) return std::nullopt;
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(row, column));
    if (bytes == nullptr) return std::nullopt;
    std::string_view text(bytes, static_cast<std::size_t>(sqlite3_column_bytes(row, column)));
    if (!is_valid_utf8(text)) return std::nullopt;
    return text;
}

bool is_web_address(std::string_view url) {
    return url.starts_with("http://") || url.starts_with("https://");
}

// The title names the page unless it is only white space; it is shown as stored.
Hit page_hit(const HistoryProfile& profile, std::string_view url, std::string_view title,
             std::int64_t stored_time) {
    Hit hit;
    hit.n = std::string(split_white_space(title).empty() ? url : title);
    hit.p = profile.browser + "/" + profile.profile + "/" + std::string(url_host(url));
    hit.s = "history";
    hit.src = "Browser history";
    hit.k = "web";
    hit.t = visit_time_ms(stored_time, profile.firefox);
    hit.url = std::string(url);
    return hit;
}

// SQLite asks this every few thousand steps of its machine; a non-zero answer stops the statement.
int stop_after_deadline(void* deadline) {
    return HistoryClock::now() >= *static_cast<const HistoryClock::time_point*>(deadline) ? 1 : 0;
}

// Unreadable rows are skipped, and a failure part-way keeps the pages already read; a statement
// stopped at the deadline fails the profile, since what it read so far may be any part of it.
Result<Hits> read_rows(const HistoryProfile& profile, sqlite3_stmt* statement) {
    Hits hits;
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
        auto url = text_column(statement, 0);
        auto title = text_column(statement, 1);
        if (!url || !title || sqlite3_column_type(statement, 2) != SQLITE_INTEGER) continue;
        if (!is_web_address(*url)) continue;
        hits.push_back(page_hit(profile, *url, *title, sqlite3_column_int64(statement, 2)));
    }
    if (step == SQLITE_INTERRUPT) return fail(past_deadline_text());
    return hits;
}

}  // namespace

std::string past_deadline_text() {
    return "its history did not answer within " + std::to_string(HISTORY_DEADLINE.count()) +
           " seconds";
}

Result<Hits> query_profile(const HistoryProfile& profile, const Tokens& tokens, std::size_t cap,
                           HistoryClock::time_point deadline) {
    BoundPatterns patterns;  // outlives the statement that borrows it
    auto db = open_read_only(profile.database);
    if (!db) return Failure{db.error()};
    sqlite3_progress_handler(db->get(), /*instructions=*/1000, stop_after_deadline, &deadline);
    const std::string sql = history_statement(profile.firefox, tokens.size(), cap);
    sqlite3_stmt* raw = nullptr;
    if (const int rc = sqlite3_prepare_v2(db->get(), sql.c_str(), -1, &raw, nullptr);
        rc != SQLITE_OK)
        return fail(rc == SQLITE_INTERRUPT ? past_deadline_text() : sqlite3_errmsg(db->get()));
    Statement statement(raw);

    for (const auto& token : tokens) patterns.texts.push_back(history_like_pattern(token));
    for (std::size_t i = 0; i < patterns.texts.size(); ++i) {
        const auto& pattern = patterns.texts[i];
        if (sqlite3_bind_text(statement.get(), static_cast<int>(i + 1), pattern.data(),
                              static_cast<int>(pattern.size()), SQLITE_STATIC) != SQLITE_OK)
            return fail(sqlite3_errmsg(db->get()));
    }
    return read_rows(profile, statement.get());
}

}  // namespace sorvane
