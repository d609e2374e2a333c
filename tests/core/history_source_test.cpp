/*
 * Checks the search of Chrome-like and Firefox history databases by writing real SQLite files into
 * a temporary home folder and asking `history_source` for pages. The fixture points HOME at that
 * folder, so the search has to find the profiles by itself in the places where browsers keep them.
 * Tests cover the order and limit across profiles, what counts as a match, rows and databases that
 * cannot be read, and unusual folder names. The last group compares snapshots of the folders
 * before and after, twice with a writer holding the database open, since a search must neither
 * wait nor write.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "base/tokens.hpp"
#include "sources/history/history_source.hpp"
#include "support/environment.hpp"
#include "support/fixture.hpp"
#include "support/history_fixture.hpp"

namespace sorvane {
namespace {

using testing::PageRow;
using testing::ScopedEnvironment;
using testing::TempDir;

constexpr std::int64_t jan_2025 = 1'735'689'600'000;  // 2025-01-01 00:00:00 UTC

std::vector<std::string> names(const Hits& hits) {
    std::vector<std::string> out;
    for (const auto& hit : hits) out.push_back(hit.n);
    return out;
}

class HistorySource : public ::testing::Test {
  protected:
    void SetUp() override {
        // Both are needed: with XDG_CONFIG_HOME set, Chrome profiles would be looked for there,
        // possibly among the real ones of whoever runs the tests.
        env.set("HOME", home.path());
        env.unset("XDG_CONFIG_HOME");
    }

    std::string chrome_profile(const std::string& user_data, const std::string& profile) {
        return home / (".config/" + user_data + "/" + profile + "/History");
    }
    std::string firefox_profile(const std::string& folder) {
        return home / (".mozilla/firefox/" + folder + "/places.sqlite");
    }

    SourceAnswer search(const std::string& query, std::size_t limit = 400) {
        return history_source({"files", "history"}, make_tokens(query), limit);
    }
    // A failed search is recorded and then gives an empty list, so the test can go on. A test that
    // expects an error calls `search` instead.
    Hits found(const std::string& query, std::size_t limit = 400) {
        auto answer = search(query, limit);
        EXPECT_TRUE(answer.ok()) << answer.error();
        return answer.ok() ? answer.value() : Hits{};
    }

    TempDir home;
    ScopedEnvironment env;
};

TEST_F(HistorySource, FindsPagesOfEveryBrowserNewestFirst) {
    testing::write_chrome_history(
        chrome_profile("google-chrome", "Default"),
        {{"https://news.example.com/today?x=1", "Daily News", jan_2025 + 3000},
         {"https://weather.example/", "Weather", jan_2025 + 9000}});
    testing::write_chrome_history(chrome_profile("microsoft-edge", "Profile 1"),
                                  {{"https://news.example.com/today?x=1", "Daily News", jan_2025}});
    testing::write_firefox_places(
        firefox_profile("xk2j9c1a.default-release"),
        {{"http://user@old.example:8080/news#top", "Old news", jan_2025 + 5000}});

    // The order is by time across browsers: Firefox at +5000 ms, Chrome at +3000, Edge at 0. The
    // same page in two profiles stays as two hits, and a Firefox profile is named by what follows
    // the dot in its folder name.
    Hits hits = found("NEWS");
    EXPECT_EQ(to_json(hits).dump(), Json::parse(R"([
        {"n":"Old news","p":"Firefox/default-release/user@old.example:8080","s":"history",
         "src":"Browser history","k":"web","t":1735689605000,"url":"http://user@old.example:8080/news#top"},
        {"n":"Daily News","p":"Chrome/Default/news.example.com","s":"history",
         "src":"Browser history","k":"web","t":1735689603000,"url":"https://news.example.com/today?x=1"},
        {"n":"Daily News","p":"Edge/Profile 1/news.example.com","s":"history",
         "src":"Browser history","k":"web","t":1735689600000,"url":"https://news.example.com/today?x=1"}
    ])")
                                        .dump());

    // Source names match exactly, so `History` does not ask for this source and the result is
    // empty.
    EXPECT_TRUE(history_source({"History", "proc"}, make_tokens("news"), 400)->empty());
    // `daily` is in the title and `example` in the address: each token may match either.
    EXPECT_EQ(names(found("daily example")),
              (std::vector<std::string>{"Daily News", "Daily News"}));
    EXPECT_TRUE(found("daily weather").empty());  // every token must match the same page
}

TEST_F(HistorySource, TitlesAddressesAndSchemes) {
    testing::write_chrome_history(
        chrome_profile("chromium", "Default"),
        {{"https://a.example/spaces", "   \t ", jan_2025 + 1},
         {"https://a.example/leading", "  Leading spaces", jan_2025 + 2},
         {"https://a.example/untitled", std::nullopt, jan_2025 + 3},
         {"chrome://settings/a.example", "a.example settings", jan_2025 + 4},
         {"file:///home/me/a.example.html", "a.example file", jan_2025 + 5},
         {"about:blank#a.example", "a.example blank", jan_2025 + 6},
         {"HTTPS://a.example/capital", "a.example capital", jan_2025 + 7},
         {"https://a.example/ÜBER", "Über Straße", jan_2025 + 8}});
    // A title that is missing or only white space gives way to the address, while one with leading
    // spaces is kept as it is. The rows with chrome, file, about and capital HTTPS addresses drop
    // out, which leaves four of the eight.
    EXPECT_EQ(names(found("a.example")),
              (std::vector<std::string>{"Über Straße", "https://a.example/untitled",
                                        "  Leading spaces", "https://a.example/spaces"}));
    // SQLite's lower() folds ASCII letters only.
    EXPECT_EQ(names(found("straße")), (std::vector<std::string>{"Über Straße"}));
    EXPECT_TRUE(found("über").empty());
}

TEST_F(HistorySource, WildcardsAndQuotesInTokensMatchLiterally) {
    testing::write_chrome_history(chrome_profile("chromium", "Default"),
                                  {{"https://x.example/1", "100%_sure", jan_2025 + 1},
                                   {"https://x.example/2", "100 percent sure", jan_2025 + 2},
                                   {"https://x.example/3", "100%Xsure", jan_2025 + 3},
                                   {"https://x.example/4", "back\\slash 'quoted'", jan_2025 + 4}});
    // With live wildcards, `%` would cover the word `percent` and `_` the space after it, so the
    // second row would match; `_` would also take the `X` of the third.
    EXPECT_EQ(names(found("100%_sure")), (std::vector<std::string>{"100%_sure"}));
    EXPECT_EQ(names(found("k\\s")), (std::vector<std::string>{"back\\slash 'quoted'"}));
    EXPECT_EQ(names(found("'quoted'")), (std::vector<std::string>{"back\\slash 'quoted'"}));
    EXPECT_TRUE(found("%'--").empty());
}

TEST_F(HistorySource, HalfTheLimitAcrossAllProfiles) {
    const char* profiles[] = {"Default", "Profile 1", "Profile 2"};
    for (int p = 0; p < 3; ++p) {
        std::vector<PageRow> rows;
        for (int i = 0; i < 150; ++i)  // times interleave across the profiles
            rows.push_back({"https://many.example/" + std::to_string(i * 3 + p),
                            "Page " + std::to_string(i * 3 + p), jan_2025 + (i * 3 + p) * 1000});
        testing::write_chrome_history(chrome_profile("vivaldi", profiles[p]), rows);
    }
    // The 450 pages are numbered by age, 449 the newest. A limit of 400 gives 200 pages, 449 down
    // to 250; 11 gives 5 and 1 gives 0, as halves round down.
    Hits hits = found("page");
    ASSERT_EQ(hits.size(), 200u);
    EXPECT_EQ(hits.front().n, "Page 449");
    EXPECT_EQ(hits.back().n, "Page 250");
    for (std::size_t i = 1; i < hits.size(); ++i) EXPECT_GT(*hits[i - 1].t, *hits[i].t);
    EXPECT_EQ(
        names(found("page", 11)),
        (std::vector<std::string>{"Page 449", "Page 448", "Page 447", "Page 446", "Page 445"}));
    EXPECT_TRUE(found("page", 1).empty());
}

TEST_F(HistorySource, RowsOfUnexpectedTypesAreSkipped) {
    const std::string database = chrome_profile("chromium", "Default");
    testing::write_chrome_history(database, {{"https://ok.example/", "Row ok", jan_2025}});
    // Each of these rows has one value of the wrong kind. The good row beside them shows that a
    // bad one is passed over without ending the search or failing it.
    testing::sqlite_exec(database,
                         "INSERT INTO urls(url, title, last_visit_time) VALUES "
                         "('https://bad.example/1', CAST(X'526F7780' AS TEXT), 1),"  // not UTF-8
                         "(X'68747470733A2F2F', 'Row blob url', 1),"
                         "('https://bad.example/3', X'526F77', 1),"  // a blob title
                         "('https://bad.example/4', 'Row real time', 1.5),"
                         "('https://bad.example/5', 'Row text time', 'soon')");
    testing::write_firefox_places(firefox_profile("a.default"),
                                  {{"https://bookmarked.example/", "Row never visited", {}}});
    EXPECT_EQ(names(found("row")), (std::vector<std::string>{"Row ok"}));
}

// Replaces bytes of a file from `offset` on, keeping its size.
void scribble(const std::string& path, std::size_t offset, std::size_t length) {
    FILE* file = fopen(path.c_str(), "r+b");
    ASSERT_NE(file, nullptr);
    fseek(file, static_cast<long>(offset), SEEK_SET);
    for (std::size_t i = 0; i < length; ++i) fputc(0xA5, file);
    fclose(file);
}

TEST_F(HistorySource, BrokenDatabasesGiveOneTextEachUnlessAnotherProfileFindsPages) {
    const std::string damaged = chrome_profile("google-chrome", "Default");
    testing::write_chrome_history(damaged, {{"https://x.example/", "Page", jan_2025}});
    // SQLite's header is the first 100 bytes. With it intact the file is still taken for a
    // database and fails as malformed; without one, as in Profile 1, the text is `file is not a
    // database`.
    scribble(damaged, 100, 3000);  // the schema page, keeping the header
    testing::write_file(chrome_profile("google-chrome", "Profile 1"), "not a database at all\n");
    testing::sqlite_exec(chrome_profile("microsoft-edge", "Default"), "CREATE TABLE other(x)");
    testing::write_firefox_places(firefox_profile("b.default"),
                                  {{"https://other.example/", "Unrelated", jan_2025}});

    // The Firefox profile can be read but has no matching page, so its empty result does not hide
    // the errors of the others. One found page, as added below, does.
    auto answer = search("page");
    ASSERT_FALSE(answer.ok());
    EXPECT_EQ(answer.error(),
              "Chrome Default: database disk image is malformed; "
              "Chrome Profile 1: file is not a database; "
              "Edge Default: no such table: urls");

    testing::write_firefox_places(firefox_profile("c.work"),
                                  {{"https://found.example/", "Page found", jan_2025}});
    EXPECT_EQ(names(found("page")), (std::vector<std::string>{"Page found"}));
}

TEST_F(HistorySource, FoldersWithUriCharactersInTheirNames) {
    const std::string config = home / "odd #1 %41 dir?x=y&z";
    // Moves the Chrome folders only; the Firefox profile is still found under HOME. A `#` or `?`
    // put into the database address unescaped would cut the path short, and `%41` would turn into
    // `A`.
    env.set("XDG_CONFIG_HOME", config);
    testing::write_chrome_history(config + "/chromium/Default/History",
                                  {{"https://odd.example/", "Odd chromium", jan_2025}});
    testing::write_firefox_places(home / ".mozilla/firefox/p.we#ird %20 ?name/places.sqlite",
                                  {{"https://odd.example/ff", "Odd firefox", jan_2025 + 1}});
    Hits hits = found("odd");
    ASSERT_EQ(names(hits), (std::vector<std::string>{"Odd firefox", "Odd chromium"}));
    EXPECT_EQ(hits[0].p, "Firefox/we#ird %20 ?name/odd.example");
}

class HistoryReadOnly : public HistorySource {
  protected:
    // A second connection in the role of the browser. It closes at the end of the test body, and
    // the snapshots must be compared before that: closing the last connection to a WAL database
    // writes the WAL back and removes it.
    struct Writer {
        sqlite3* db = nullptr;
        explicit Writer(const std::string& path) { sqlite3_open(path.c_str(), &db); }
        ~Writer() { sqlite3_close(db); }
        void exec(const char* sql) {
            ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK)
                << sqlite3_errmsg(db);
        }
    };
};

TEST_F(HistoryReadOnly, FirefoxWritingThroughItsWalIsNeitherWaitedForNorChanged) {
    const std::string database = firefox_profile("w.default-release");
    testing::write_firefox_places(database, {{"https://base.example/", "Base page", jan_2025}});
    Writer firefox(database);
    // Without automatic checkpoints the committed row stays in the WAL and is not copied into the
    // main file.
    firefox.exec("PRAGMA wal_autocheckpoint = 0");
    firefox.exec(
        "INSERT INTO moz_places(url, title, last_visit_date, url_hash) VALUES "
        "('https://wal.example/', 'Wal page', 1735689700000000, 1)");
    firefox.exec("BEGIN IMMEDIATE");
    firefox.exec(
        "INSERT INTO moz_places(url, title, last_visit_date, url_hash) VALUES "
        "('https://open.example/', 'Open page', 1735689800000000, 2)");
    const std::string folder = home / ".mozilla/firefox/w.default-release";
    ASSERT_TRUE(std::filesystem::exists(database + "-wal"));
    ASSERT_TRUE(std::filesystem::exists(database + "-shm"));
    auto before = testing::snapshot_folder(folder);

    // The immutable reader takes no lock and reads the main file only: what still waits in the
    // WAL shows once Firefox has written it back.
    EXPECT_EQ(names(found("page")), (std::vector<std::string>{"Base page"}));
    EXPECT_EQ(testing::snapshot_folder(folder), before);
    firefox.exec("COMMIT");
}

TEST_F(HistoryReadOnly, ChromeHoldingItsDatabaseLockedIsNeitherWaitedForNorChanged) {
    const std::string database = chrome_profile("google-chrome", "Default");
    std::vector<PageRow> rows;
    // Over 400 kB of titles, far more than the tiny page cache holds, so the update has to write
    // changed pages to the file before it is committed.
    for (int i = 0; i < 2000; ++i)
        rows.push_back({"https://lock.example/" + std::to_string(i),
                        "Locked page " + std::string(200, 'x'), jan_2025 + i});
    testing::write_chrome_history(database, rows);
    Writer chrome(database);
    chrome.exec("PRAGMA cache_size = 1");  // spill the change into the database file
    chrome.exec("BEGIN EXCLUSIVE");
    chrome.exec("UPDATE urls SET title = 'Changed ' || id");
    const std::string folder = home / ".config/google-chrome/Default";
    ASSERT_TRUE(std::filesystem::exists(database + "-journal"));
    auto before = testing::snapshot_folder(folder);

    // Rows already overwritten in the file read `Changed` and no longer match, and how many
    // depends on the spill, so the test asks only that some hits remain.
    Hits hits = found("locked");
    EXPECT_FALSE(hits.empty());
    EXPECT_EQ(testing::snapshot_folder(folder), before);
    chrome.exec("ROLLBACK");
}

TEST_F(HistoryReadOnly, SearchingLeavesNoFileBehind) {
    testing::write_firefox_places(firefox_profile("q.default"),
                                  {{"https://q.example/", "Quiet page", jan_2025}});
    testing::write_chrome_history(chrome_profile("chromium", "Default"),
                                  {{"https://q.example/c", "Quiet chromium", jan_2025}});
    // Opening a WAL database in the usual way can create `-wal` and `-shm` files beside it, so the
    // snapshot takes in the whole home folder. A search without a match is checked too, and it is
    // no error.
    auto before = testing::snapshot_folder(home.path());
    EXPECT_EQ(found("quiet").size(), 2u);
    EXPECT_EQ(found("nothing matches this").size(), 0u);
    EXPECT_EQ(testing::snapshot_folder(home.path()), before);
}

}  // namespace
}  // namespace sorvane
