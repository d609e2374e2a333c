// A history file crafted never to finish: the search it is part of answers, and so does every
// other command.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "support/fixture.hpp"
#include "support/history_fixture.hpp"
#include "support/host_process.hpp"

namespace sorvane {
namespace {

using testing::HostProcess;
using testing::TempDir;

constexpr const char* STOPPED =
    "history: Firefox evil: its history did not answer within 3 seconds";

// A 4 KB places.sqlite whose moz_places is a view over an endless recursive query.
void write_endless_places(const std::string& path) {
    testing::sqlite_exec(path,
                         "CREATE VIEW moz_places AS WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL "
                         "SELECT n + 1 FROM r) SELECT 'https://example.org/' || n AS url, "
                         "'page ' || n AS title, n AS last_visit_date FROM r;");
}

std::size_t thread_count(pid_t pid) {
    std::size_t count = 0;
    for (const auto& entry :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task")) {
        (void)entry;
        ++count;
    }
    return count;
}

TEST(CraftedHistory, AnEndlessViewAnswersOneErrorLineAndTheHostKeepsAnswering) {
    TempDir home;
    write_endless_places(home / ".mozilla/firefox/x1.evil/places.sqlite");
    HostProcess host({"HOME=" + home.path(), "XDG_CONFIG_HOME=" + home.folder("config")});
    const std::size_t idle_threads = thread_count(host.pid());

    // More searches at once than the pool has workers, then the quick commands behind them.
    for (int i = 0; i < 10; ++i)
        host.send(i, "locate", {{"query", "page"}, {"sources", {"history"}}});
    host.send("status", "status");
    host.send("places", "places");
    host.send("preview", "preview", {{"path", home / "nothing"}});
    for (const char* quick : {"status", "places"}) EXPECT_TRUE(host.answer(quick).contains("ok"));
    EXPECT_TRUE(host.answer("preview").contains("err"));
    for (int i = 0; i < 10; ++i) {
        Json answer = host.answer(i)["ok"];
        EXPECT_EQ(answer["hits"], Json::array()) << i;
        EXPECT_EQ(answer["errors"], Json::array({STOPPED})) << i;
    }
    // The stopped statements end: their threads go, nothing keeps spinning in the host. What may
    // stay is the worker pool and a walker or two.
    const std::size_t most = idle_threads + std::max(4u, std::thread::hardware_concurrency()) + 2;
    std::size_t threads = thread_count(host.pid());
    for (int i = 0; i < 200 && threads > most; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        threads = thread_count(host.pid());
    }
    EXPECT_LE(threads, most);
}

TEST(CraftedHistory, AGoodProfileBesideTheEndlessOneStillAnswers) {
    TempDir home;
    write_endless_places(home / ".mozilla/firefox/x1.evil/places.sqlite");
    testing::write_chrome_history(
        home / "config/chromium/Default/History",
        {{"https://example.org/report", "Quarterly report", 1700000000000}});
    HostProcess host({"HOME=" + home.path(), "XDG_CONFIG_HOME=" + home / "config"});
    Json answer = host.call("locate", {{"query", "report"}, {"sources", {"history"}}})["ok"];
    ASSERT_EQ(answer["hits"].size(), 1u) << answer.dump();
    EXPECT_EQ(answer["hits"][0]["url"], "https://example.org/report");
    // The endless profile's failure is noise next to a working one, as for any failed profile.
    EXPECT_EQ(answer["errors"], Json::array());
}

}  // namespace
}  // namespace sorvane
