/*
 * Checks file searches that the core host answers from a plocate database, and what it does when
 * that database or the program is not usable. The fixture indexes a temporary tree with the real
 * `updatedb` and hands the database to a new host through LOCATE_PATH. A database must exist
 * before its host starts searching, and files changed after indexing show whether an answer came
 * from the index or from the disk. The last tests send many requests at once, one of them with a
 * slow script in place of plocate.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/program_path.hpp"
#include "platform/run_lines.hpp"
#include "support/fake_program.hpp"
#include "support/fixture.hpp"
#include "support/host_process.hpp"

namespace sorvane {
namespace {

using testing::HostProcess;
using testing::TempDir;

using Paths = std::vector<std::string>;

// File searches through a real plocate database built over a fixture tree. The index kind is
// decided once per process, so every case gets a core host of its own.
class LocateIndex : public ::testing::Test {
  protected:
    void SetUp() override {
        // Skipping in SetUp also keeps the test body from running. The host needs plocate for its
        // searches and the fixture needs updatedb to build the databases.
        if (!platform::find_program("plocate", platform::program_search_path()) ||
            !platform::find_program("updatedb", platform::program_search_path()))
            GTEST_SKIP() << "plocate is not installed (scripts/deps.sh test installs it)";
        testing::make_folders(dir / "home");
    }

    // Indexes `tree` into `database` the way the system does, minus the pruning of /tmp.
    void build_database(const std::string& tree, const std::string& database) {
        // `-l 0` builds the database without the visibility requirement, and `-U` limits it to the
        // fixture tree.
        auto built = platform::run_lines("updatedb", {"-o", database, "-U", tree, "-l", "0",
                                                      "--prunepaths", "", "--prunefs", ""});
        // A failed ASSERT leaves this helper only; the test itself would go on.
        ASSERT_TRUE(built.ok()) << built.error();
    }

    // The home lies beside the indexed tree, not inside it, so a hit from the home folder shows
    // that the host walked it.
    std::vector<std::string> environment(const std::string& locate_path) {
        return {"HOME=" + (dir / "home"), "XDG_DATA_HOME=" + (dir / "home/.local/share"),
                "XDG_CONFIG_HOME=" + (dir / "home/.config"), "LOCATE_PATH=" + locate_path};
    }

    static Json locate(HostProcess& host, const std::string& query, Json extra = Json::object()) {
        Json args = {{"query", query}, {"sources", {"files"}}};
        // Keys in `extra` replace the defaults or are added to them: {"limit": 2} adds a limit,
        // while a "sources" entry takes the place of {"files"}.
        args.update(extra);
        Json answer = host.call("locate", args);
        EXPECT_TRUE(answer.contains("ok")) << answer.dump();
        return answer["ok"];
    }

    // Keeps the order of the answer, so comparing with a list checks the ranking as well as the
    // paths.
    static Paths paths_of(const Json& answer) {
        Paths paths;
        for (const auto& hit : answer["hits"]) paths.push_back(hit["p"].get<std::string>());
        return paths;
    }

    TempDir dir;
};

TEST_F(LocateIndex, UnscopedSearchesComeRankedFromTheIndex) {
    const std::string tree = dir / "tree";
    for (const char* file : {"reports/notes.txt", "Documents/REPORT-Final.PDF",
                             "Documents/archive/report.txt", "Documents/old/archive/report.txt",
                             ".config/tool/report.txt", "Documents/q3/summary.txt"})
        testing::write_file(tree + "/" + file, "x");
    // Matches the query but is left out of the index, so it would appear in the answer only if the
    // home folder had been searched.
    testing::write_file(dir / "home/report-in-home.txt", "x");
    build_database(tree, dir / "files.db");

    HostProcess host(environment(dir / "files.db"));
    // The query has one capital letter while the names have all or none, so matching must ignore
    // case.
    Json answer = locate(host, "Report");
    EXPECT_EQ(answer["errors"], Json::array());
    EXPECT_EQ(paths_of(answer), (Paths{
                                    tree + "/reports", tree + "/Documents/REPORT-Final.PDF",
                                    tree + "/Documents/archive/report.txt",
                                    tree + "/Documents/old/archive/report.txt",
                                    tree + "/.config/tool/report.txt",  // a dot-name ranks later
                                    tree + "/reports/notes.txt",  // the token only in a folder
                                }));
    EXPECT_EQ(answer["hits"][0]["k"], "folder");
    // The second hit is a file written with the single byte "x".
    EXPECT_EQ(answer["hits"][1]["z"], 1);

    // The words may come in any order: the name has "REPORT" before "Final".
    EXPECT_EQ(paths_of(locate(host, "final report")), Paths{tree + "/Documents/REPORT-Final.PDF"});
    // "q3" is found only in the folder and "summary" only in the file name, so the words may match
    // in different parts of the path.
    EXPECT_EQ(paths_of(locate(host, "q3 summary")), Paths{tree + "/Documents/q3/summary.txt"});
    // The limit goes to plocate too, so these are the best of the first rows it finds.
    EXPECT_EQ(paths_of(locate(host, "report", {{"limit", 2}})).size(), 2u);
    // The home folder is never walked while the index serves.
    EXPECT_EQ(host.call("place_progress", {{"path", dir / "home"}})["ok"],
              Json::parse("[0,false]"));
}

TEST_F(LocateIndex, PathsAreSearchedTooWhenFewNamesMatch) {
    // The base-name pass finds the folder and `files` report files: 39 lines or fewer bring a
    // second pass over whole paths, which adds the note inside the folder and repeats the rest.
    for (const int files : {38, 39}) {
        // Each round has its own tree and database, so the files of the first do not count in the
        // second.
        TempDir case_dir;
        const std::string tree = case_dir / "tree";
        testing::write_file(tree + "/reportfolder/notes.txt", "x");
        for (int i = 0; i < files; ++i)
            testing::write_file(tree + "/files/report-" + std::to_string(i) + ".txt", "x");
        build_database(tree, case_dir / "files.db");

        HostProcess host(environment(case_dir / "files.db"));
        const Paths paths = paths_of(locate(host, "report"));
        const bool second_pass = files + 1 <= 39;
        // Both rounds expect 40 paths: 38 + 1 + 1 with the second pass, 39 + 1 without it. The
        // count alone cannot tell them apart, which is why the note is looked for below.
        EXPECT_EQ(paths.size(), static_cast<std::size_t>(files + 1 + (second_pass ? 1 : 0)));
        // The second pass finds the names of the first again, so a set smaller than the list would
        // mean repeats were kept.
        EXPECT_EQ(std::set<std::string>(paths.begin(), paths.end()).size(), paths.size())
            << "a path is listed twice";
        const bool has_note =
            std::find(paths.begin(), paths.end(), tree + "/reportfolder/notes.txt") != paths.end();
        EXPECT_EQ(has_note, second_pass) << files << " report files";
    }
}

TEST_F(LocateIndex, ScopedSearchesKeepPathsStartingWithThePlace) {
    const std::string tree = dir / "tree";
    for (const char* file : {"data/x-report.txt", "data/deleted-report.txt",
                             "database/y-report.txt", "other/z-report.txt", "DATA/w-report.txt"})
        testing::write_file(tree + "/" + file, "x");
    build_database(tree, dir / "files.db");
    // Removed after indexing, so the database still lists it and the host has to notice that it is
    // gone.
    std::remove((tree + "/data/deleted-report.txt").c_str());
    testing::write_file(tree + "/data/new-report.txt", "x");  // not in the index yet

    HostProcess host(environment(dir / "files.db"));
    const Json indexed = {{"scope", {{"path", tree + "/data"}, {"indexed", true}}}};
    // "DATA" is missing from the expected paths: the query ignores case but the place does not.
    Json answer = locate(host, "report", indexed);
    EXPECT_EQ(answer["errors"], Json::array());
    // A plain byte prefix: the neighbour "database" counts, a deleted file and other folders do
    // not.
    EXPECT_EQ(paths_of(answer),
              (Paths{tree + "/data/x-report.txt", tree + "/database/y-report.txt"}));
    // The four are the x, y, z and w reports. The deleted file is dropped here too, and the new
    // one is not known to the index.
    EXPECT_EQ(paths_of(locate(host, "report")).size(), 4u);  // unscoped: every indexed file left

    // A place the index does not cover is walked, which sees the disk as it is now.
    const Json walked = {{"scope", {{"path", tree + "/data"}, {"indexed", false}}}};
    // This first search starts the walk; its answer may be incomplete, so it is not checked.
    locate(host, "report", walked);
    for (int i = 0; i < 500; ++i) {
        if (host.call("place_progress", {{"path", tree + "/data"}})["ok"][1] == true) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The walk finds the new file and misses the deleted one, the opposite of what the index
    // holds. It goes down from the folder itself, so the neighbour "database" is not included.
    EXPECT_EQ(paths_of(locate(host, "report", walked)),
              (Paths{tree + "/data/x-report.txt", tree + "/data/new-report.txt"}));
}

TEST_F(LocateIndex, GlobCharactersInTokensAndPlacesAreMatchedAsTheyAre) {
    const std::string tree = dir / "tree";
    // Apart from "plain", each name contains a character that has a special meaning in a glob
    // pattern. Taken as a pattern, "[2024]" would stand for one character out of 2, 0 and 4.
    const std::vector<std::string> places = {"[2024] taxes", "what?", "star*", "back\\slash",
                                             "plain"};
    for (const auto& place : places) testing::write_file(tree + "/" + place + "/report.txt", "x");
    build_database(tree, dir / "files.db");

    HostProcess host(environment(dir / "files.db"));
    for (const auto& place : places) {
        const Json scope = {{"scope", {{"path", tree + "/" + place}, {"indexed", true}}}};
        Json answer = locate(host, "report", scope);
        EXPECT_EQ(answer["errors"], Json::array()) << place;
        // One path per place also shows that a special character in the place does not let the
        // other folders in.
        EXPECT_EQ(paths_of(answer), Paths{tree + "/" + place + "/report.txt"}) << place;
    }
    for (const char* file :
         {"[Draft] notes.txt", "x*y.txt", "a\\b.txt", "who?.txt", "-rf notes", "$(touch x).txt"})
        testing::write_file(tree + "/plain/" + file, "x");
    // A second database and a second host, because the first index was built before these files
    // existed.
    build_database(tree, dir / "more.db");
    HostProcess more(environment(dir / "more.db"));
    const struct {
        const char* query;
        std::string path;
    } searches[] = {
        {"[draft]", tree + "/plain/[Draft] notes.txt"},
        {"x*y", tree + "/plain/x*y.txt"},
        {"a\\b", tree + "/plain/a\\b.txt"},
        {"who?", tree + "/plain/who?.txt"},
        {"what? report", tree + "/what?/report.txt"},
        {"-rf", tree + "/plain/-rf notes"},  // a pattern, never an option
        {"$(touch", tree + "/plain/$(touch x).txt"},
    };
    for (const auto& search : searches) {
        // Read as a pattern, "[draft]" would match any name with one of those letters,
        // "report.txt" among them. A single hit shows it was taken as text.
        EXPECT_EQ(paths_of(locate(more, search.query)), Paths{search.path}) << search.query;
        const Json scope = {{"scope", {{"path", tree}, {"indexed", true}}}};
        // The same search limited to the whole tree must give the same single path, so scoped
        // searches treat the characters alike.
        EXPECT_EQ(paths_of(locate(more, search.query, scope)), Paths{search.path}) << search.query;
    }
}

TEST_F(LocateIndex, ABrokenDatabaseFailsTheFilesSourceWithPlocatesText) {
    const std::string tree = dir / "tree";
    testing::write_file(tree + "/report.txt", "x");
    build_database(tree, dir / "files.db");
    std::string garbage;
    // A fixed formula, so the database is broken in the same way on every run.
    for (int i = 0; i < 5000; ++i) garbage.push_back(static_cast<char>(i * 7919 % 251));
    testing::write_file(dir / "corrupt.db", garbage);

    // Runs plocate directly and returns its error text. The expected message is thus whatever the
    // installed plocate says and is not written into the test. If plocate succeeds, the test fails
    // and the text is empty.
    const auto plocate_text = [](const std::string& database) {
        auto direct = platform::run_lines(
            "plocate", {"-d", database, "-i", "-l", "400", "-b", "-A", "--", "report"});
        EXPECT_FALSE(direct.ok());
        return direct.ok() ? std::string() : direct.error();
    };
    const Json every_source = {{"sources", {"files", "history", "proc", "tabs", "trash"}}};

    HostProcess corrupt(environment(dir / "corrupt.db"));
    Json answer = locate(corrupt, "report", every_source);
    EXPECT_EQ(answer["errors"], Json::array({"files: " + plocate_text(dir / "corrupt.db")}));
    // The other sources still answer and may have hits of their own on this machine; only file
    // hits are ruled out.
    for (const auto& hit : answer["hits"]) EXPECT_NE(hit["s"], "files");

    // A database that goes away after the index was chosen.
    HostProcess missing(environment(dir / "files.db"));
    // The first search has to succeed, so that the host has settled on the index before the
    // database is removed.
    EXPECT_EQ(paths_of(locate(missing, "report")), Paths{tree + "/report.txt"});
    std::remove((dir / "files.db").c_str());
    answer = locate(missing, "report", every_source);
    // The host reports the failure and does not turn to walking the home folder instead.
    EXPECT_EQ(answer["errors"], Json::array({"files: " + plocate_text(dir / "files.db")}));
    const Json scoped = {{"scope", {{"path", tree}, {"indexed", true}}}};
    // A scope that is marked as indexed reads the same database, so it fails with the same text.
    EXPECT_EQ(locate(missing, "report", scoped)["errors"],
              Json::array({"files: " + plocate_text(dir / "files.db")}));
}

TEST_F(LocateIndex, WithoutALocateProgramTheHomeFolderIsWalked) {
    const std::string tree = dir / "tree";
    testing::write_file(tree + "/report-indexed.txt", "x");
    // The database is a good one, so the only thing in the way of using it is the missing program.
    build_database(tree, dir / "files.db");
    testing::write_file(dir / "home/report-home.txt", "x");
    testing::make_folders(dir / "empty-bin");

    auto env = environment(dir / "files.db");
    // The folder exists but is empty, so a search of PATH finds no plocate.
    env.push_back("PATH=" + (dir / "empty-bin"));
    HostProcess host(env);
    // Starts the walk of the home folder. Only the errors are checked, since the walk may not have
    // reached the file yet.
    Json answer = locate(host, "report");
    EXPECT_EQ(answer["errors"], Json::array());
    for (int i = 0; i < 500; ++i) {
        if (host.call("place_progress", {{"path", dir / "home"}})["ok"][1] == true) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    answer = locate(host, "report");
    EXPECT_EQ(answer["errors"], Json::array());
    // The indexed file is absent, so the answer came from the walk and not from the database.
    EXPECT_EQ(paths_of(answer), Paths{dir / "home/report-home.txt"});
}

TEST_F(LocateIndex, ALimitOfZeroAnswersNoHits) {
    testing::write_file(dir / "tree/report.txt", "x");
    build_database(dir / "tree", dir / "files.db");
    HostProcess host(environment(dir / "files.db"));
    // Zero means no hits; it is not read as a request without a limit.
    Json answer = locate(host, "report", {{"limit", 0}});
    EXPECT_EQ(answer["errors"], Json::array());
    EXPECT_EQ(answer["hits"], Json::array());
}

// Adds nothing to the fixture; it only gives the concurrent case a suite name of its own.
class LocateIndexConcurrency : public LocateIndex {};

// Searches waiting on a slow index, more of them than the pool has workers, hold no worker: a
// status request sent after them is answered first.
TEST(SlowIndexConcurrency, StatusIsAnsweredWhileSearchesWait) {
    TempDir dir;
    testing::write_file(dir / "files.db", "any readable file");
    // Stands in for plocate and keeps each index search busy for three seconds. The test does not
    // use the fixture, so it runs without plocate installed.
    testing::write_script(dir / "bin/plocate", "sleep 3\n");
    // The script's folder comes first in PATH, so it is found before an installed plocate. The
    // system folders follow because the script itself needs `sleep`.
    HostProcess host({"HOME=" + (dir / "home"), "XDG_DATA_HOME=" + (dir / "home/.local/share"),
                      "XDG_CONFIG_HOME=" + (dir / "home/.config"),
                      "LOCATE_PATH=" + (dir / "files.db"),
                      "PATH=" + (dir / "bin") + ":/usr/bin:/bin"});
    // On eight hardware threads this makes 24 searches. `hardware_concurrency()` may return 0 when
    // the number is unknown, and eight searches are still sent then.
    const int searches = 2 * static_cast<int>(std::thread::hardware_concurrency()) + 8;
    for (int i = 0; i < searches; ++i)
        host.send(i, "locate", {{"query", "report"}, {"sources", {"files"}}});
    host.send("status", "status");
    // Takes whichever answer arrives first. The status request was sent last, so it can lead only
    // if no search is holding it up.
    Json first = host.next_line();
    EXPECT_EQ(first["id"], "status") << first.dump();
    // The searches may finish in any order, so each is fetched by its id.
    for (int i = 0; i < searches; ++i) EXPECT_TRUE(host.answer(i).contains("ok"));
}

TEST_F(LocateIndexConcurrency, SearchesInFlightTogetherEachGetTheirOwnAnswer) {
    const std::string tree = dir / "tree";
    // No word contains another, so a hit in the wrong answer could only come from a mix-up between
    // requests.
    const std::vector<std::string> words = {"alpha", "beta", "gamma", "delta", "epsilon", "zeta"};
    for (const auto& word : words) {
        testing::write_file(tree + "/" + word + "/" + word + "-notes.txt", "x");
        testing::write_file(tree + "/" + word + ".txt", "x");
    }
    build_database(tree, dir / "files.db");

    HostProcess host(environment(dir / "files.db"));
    // All requests are sent before any answer is read, so their index searches can overlap.
    for (std::size_t i = 0; i < words.size(); ++i)
        host.send(static_cast<int>(i), "locate", {{"query", words[i]}, {"sources", {"files"}}});
    for (std::size_t i = 0; i < words.size(); ++i) {
        Json answer = host.answer(static_cast<int>(i));
        // Each word has three matches: its folder, the file beside that folder, and the notes file
        // inside it.
        EXPECT_EQ(paths_of(answer["ok"]),
                  (Paths{tree + "/" + words[i], tree + "/" + words[i] + ".txt",
                         tree + "/" + words[i] + "/" + words[i] + "-notes.txt"}));
    }
}

}  // namespace
}  // namespace sorvane
