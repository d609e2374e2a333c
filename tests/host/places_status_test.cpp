/*
 * Starts a real host process and checks the JSON it answers to the calls places, pick_folder,
 * status and setup_tabs. The tests lay out files in a temporary folder first, then start the host
 * with environment variables that point to it. Sources in the status record are read by position:
 * 0 is files, 1 open tabs, 2 browser history, 3 the entry with id proc. Where a result depends on
 * what the machine has installed, the test skips instead of failing.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <thread>

#include "support/fixture.hpp"
#include "support/host_process.hpp"

namespace sorvane {
namespace {

using testing::HostProcess;
using testing::TempDir;

std::string files_note(const Json& status) {
    return status["ok"]["sources"][0]["note"].get<std::string>();
}

TEST(HostPlaces, HomeAndCloudFirstThenTheRootDriveWithFigures) {
    TempDir home;
    // A regular file named Dropbox, against a real folder for pCloud: the loop at the end checks
    // that the file does not become a place.
    home.file("Dropbox");
    home.folder("pCloudDrive");
    HostProcess host({"HOME=" + home.path()});
    Json places = host.call("places")["ok"];
    ASSERT_GE(places.size(), 3u);
    EXPECT_EQ(places[0]["label"], "Your home folder");
    EXPECT_EQ(places[0]["path"], home.path());
    // The fixed text up to the opening quote of the path takes 41 of the 60 characters, which
    // leaves up to 19 for the path. The fields after it are not compared; the order of the first
    // keys is.
    EXPECT_EQ(
        places[1].dump().substr(0, 60),
        (R"({"label":"pCloud","kind":"cloud","path":")" + home / "pCloudDrive").substr(0, 60));
    Json root = places[2];
    EXPECT_EQ(root["label"], "Drive /");
    EXPECT_EQ(root["indexed"], true);
    // The root of a running system is a real volume, so its figures arrive well within 400 ms.
    EXPECT_GT(root["total"].get<std::uint64_t>(), 0u);
    EXPECT_TRUE(root["fs"].is_string());
    for (const auto& place : places) EXPECT_NE(place["label"], "Dropbox");
}

TEST(HostPickFolder, AnswersThatNoWindowIsOpen) {
    HostProcess host;
    EXPECT_EQ(host.call("pick_folder")["err"],
              "No window is open, so there is no folder picker to show.");
}

TEST(HostStatus, RecordShapeAndFixedEntries) {
    TempDir home;
    HostProcess host({"HOME=" + home.path()});
    Json status = host.call("status")["ok"];
    std::vector<std::string> keys;
    // Keys are gathered in the order they are answered, so a changed order fails as well as a
    // missing or extra key.
    for (const auto& [key, value] : status.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"version", "platform", "sources", "network_libraries",
                                              "hotkey", "bin", "can_restore"}));
    EXPECT_EQ(status["version"], SORVANE_VERSION);
    EXPECT_EQ(status["platform"], "linux");
    EXPECT_EQ(status["bin"], "Trash");
    EXPECT_EQ(status["network_libraries"], false);
    EXPECT_TRUE(status["hotkey"].is_null());  // the host registers no shortcut
    ASSERT_EQ(status["sources"].size(), 4u);
    EXPECT_EQ(status["sources"][1].dump(),
              R"({"id":"tabs","label":"Open tabs","available":false,)"
              R"("mode":"not yet available on Linux","degraded":false,)"
              R"("note":"Searching open tabs needs a browser extension that Sorvane does not )"
              R"(have on Linux yet. Tabs in private windows are never shared."})");
    EXPECT_EQ(status["sources"][3]["id"], "proc");
    EXPECT_EQ(status["sources"][3]["age_ms"], 0);
    EXPECT_EQ(host.call("setup_tabs")["err"], "Open tabs are not yet available on Linux.");
    EXPECT_EQ(host.call("setup_tabs")["err"], "Open tabs are not yet available on Linux.");
}

TEST(HostStatus, HomeWalkReportsItsProgressUntilComplete) {
    TempDir home;
    for (int i = 0; i < 200; ++i)
        home.file("d" + std::to_string(i % 10) + "/f" + std::to_string(i));
    HostProcess host({"HOME=" + home.path(), "PATH=/nonexistent", "LOCATE_PATH="});
    Json first = host.call("status")["ok"]["sources"][0];
    if (first["mode"] != "walking your home folder, in memory")
        GTEST_SKIP() << "a system index serves files here: " << first["mode"];
    EXPECT_EQ(first["degraded"], true);
    std::string note;
    Json status;
    // At most 200 tries with 20 ms between them, about 4 s plus the calls. When they run out, the
    // check on the note fails and prints the last text seen.
    for (int tries = 0; tries < 200; ++tries) {
        status = host.call("status");
        note = files_note(status);
        if (note.find(", complete)") != std::string::npos) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // 200 files plus the 10 folders d0 to d9 that hold them make 210; the home folder itself is
    // not counted.
    EXPECT_NE(note.find("(210 so far, complete)"), std::string::npos) << note;
    EXPECT_EQ(status["ok"]["sources"][0]["walking"], false);
}

TEST(HostStatus, WithoutHomeTheWalkCountsAsComplete) {
    HostProcess host({"HOME=", "PATH=/nonexistent", "LOCATE_PATH="});
    std::string note = files_note(host.call("status"));
    if (note.find("No system index found") == std::string::npos) GTEST_SKIP() << note;
    // Zero entries must still come with "complete", or a caller that polls as the test above does
    // would use up its tries.
    EXPECT_NE(note.find("(0 so far, complete)"), std::string::npos) << note;
}

}  // namespace
}  // namespace sorvane

namespace sorvane {
namespace {

using testing::HostProcess;
using testing::TempDir;

// Two Chrome profiles and one Firefox profile give two names, not three.
TEST(HostStatus, HistoryNamesEachBrowserOnceForNeighbouringProfiles) {
    TempDir home;
    home.file(".config/google-chrome/Default/History");
    home.file(".config/google-chrome/Profile 1/History");
    home.file(".mozilla/firefox/ab12.default-release/places.sqlite");
    HostProcess host({"HOME=" + home.path(), "XDG_CONFIG_HOME="});
    Json history = host.call("status")["ok"]["sources"][2];
    EXPECT_EQ(history["mode"], "read-only from Chrome, Firefox");
    EXPECT_EQ(history["available"], true);

    TempDir empty;
    HostProcess bare({"HOME=" + empty.path(), "XDG_CONFIG_HOME="});
    Json none = bare.call("status")["ok"]["sources"][2];
    EXPECT_EQ(none["mode"], "no supported browser found");
    EXPECT_EQ(none["available"], false);
}

// The "files" entry over a real plocate database, fresh and old.
TEST(HostStatus, LocateDatabaseAgeDecidesFreshness) {
    if (std::system("command -v plocate >/dev/null && command -v updatedb >/dev/null") != 0)
        GTEST_SKIP() << "plocate is not installed (scripts/deps.sh test installs it)";
    TempDir dir;
    dir.file("tree/report.txt");
    std::string database = dir / "index.db";
    // The prune options override the configured exclusions, which often cover temporary folders,
    // and -l 0 turns off the visibility requirement.
    std::string build = "updatedb -o '" + database + "' -U '" + (dir / "tree") +
                        "' -l 0 --prunepaths '' --prunefs ''";
    ASSERT_EQ(std::system(build.c_str()), 0);
    constexpr std::int64_t hour_ms = 3'600'000;
    // 35 hours must count as fresh and 37 as old, so the limit lies between them.
    for (auto [hours, degraded] : {std::pair{35, false}, std::pair{37, true}}) {
        auto written = std::chrono::system_clock::now() - std::chrono::hours(hours);
        auto seconds = std::chrono::duration_cast<std::chrono::seconds>(written.time_since_epoch());
        testing::set_mtime(database, seconds.count(), 0);
        HostProcess host({"HOME=" + (dir / "tree"), "LOCATE_PATH=" + database});
        Json files = host.call("status")["ok"]["sources"][0];
        EXPECT_EQ(files["mode"], "system index (plocate)");
        EXPECT_EQ(files["degraded"], degraded) << hours;
        std::int64_t age = files["age_ms"].get<std::int64_t>();
        // The time was taken before the call and cut down to whole seconds, so the age comes out
        // at or above the nominal one: 126,000,000 ms for 35 hours. The extra 60 s leave room for
        // starting the host.
        EXPECT_GE(age, hours * hour_ms);
        EXPECT_LT(age, hours * hour_ms + 60'000);
    }
}

}  // namespace
}  // namespace sorvane
