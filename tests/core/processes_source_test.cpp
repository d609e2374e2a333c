/*
 * Tests the search over running processes at two levels. `process_hits` gets hand-made lists, so
 * matching, display text, order and the limit can be checked exactly. `processes_source` then
 * searches the live system, where a probe started from a temporary folder gives a known process to
 * find, at last from several threads while other processes start and end.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "base/tokens.hpp"
#include "sources/processes/processes_source.hpp"
#include "support/fixture.hpp"
#include "support/process_probe.hpp"

namespace sorvane {
namespace {

using platform::ProcessInfo;

// Joins name and place into one string, so a single comparison covers both fields and the order of
// the hits.
std::vector<std::string> shown(const Hits& hits) {
    std::vector<std::string> out;
    for (const auto& hit : hits) out.push_back(hit.n + " @ " + hit.p);
    return out;
}

// Uid 77, used in the list below, is left out here so that an owner without a known name can be
// tested.
const std::map<uid_t, std::string> accounts = {{0, "root"}, {1000, "alice"}};

TEST(ProcessHits, MatchTextIsNameAndPath) {
    const std::vector<ProcessInfo> processes = {
        {4, "System", std::nullopt, std::nullopt, 100},
        {812, "chrome", "/opt/google/chrome/chrome", 1000, 200},
        {900, "crashpad", "/opt/Google/Chrome/crashpad", 1000, 300},
        {901, "kworker/0:1", std::nullopt, 0, 400},
        {902, "helper", std::nullopt, 77, 500},
        {903, "ΟΔΟΣ-İ", "/usr/bin/ΟΔΟΣ-İ", 1000, 600},
    };
    auto hits = [&](const char* query) {
        return shown(process_hits(processes, accounts, make_tokens(query)));
    };
    // "crashpad" matches through its path alone, and regardless of case. It comes second because
    // its shown name is longer.
    EXPECT_EQ(hits("chrome"),
              (std::vector<std::string>{"chrome · pid 812 @ /opt/google/chrome/chrome",
                                        "crashpad · pid 900 @ /opt/Google/Chrome/crashpad"}));
    // "pid" and "·" are added for display and must not be searchable, or such a query would match
    // every process.
    EXPECT_TRUE(hits("pid").empty());
    EXPECT_TRUE(hits("·").empty());
    // Without a program path the place is the account name, a slash and the process name; a
    // missing owner and an unnamed uid both read "unknown user".
    EXPECT_EQ(hits("system"), (std::vector<std::string>{"System · pid 4 @ unknown user/System"}));
    EXPECT_EQ(hits("kworker"),
              (std::vector<std::string>{"kworker/0:1 · pid 901 @ root/kworker/0:1"}));
    EXPECT_EQ(hits("helper"), (std::vector<std::string>{"helper · pid 902 @ unknown user/helper"}));
    // Case is ignored beyond ASCII: the query ends its Greek word in the final form of sigma and
    // writes "İ" as an i with a combining dot. "bin" is found only in the path.
    EXPECT_EQ(hits("οδος i̇ bin"), (std::vector<std::string>{"ΟΔΟΣ-İ · pid 903 @ /usr/bin/ΟΔΟΣ-İ"}));
    // Each word matches some process, but one process must hold all of them.
    EXPECT_TRUE(hits("chrome crashpad kworker").empty());

    auto one = process_hits(processes, accounts, make_tokens("crashpad"));
    ASSERT_EQ(one.size(), 1u);
    // The start time of 300 seconds becomes 300000 milliseconds in `t`.
    EXPECT_EQ(
        to_json(one[0]).dump(),
        R"({"n":"crashpad · pid 900","p":"/opt/Google/Chrome/crashpad","s":"proc","src":"Running processes","k":"proc","t":300000})");
    EXPECT_EQ(process_hits(processes, {}, make_tokens("kworker"))[0].p, "unknown user/kworker/0:1");
}

TEST(ProcessHits, ShortestShownNamesFirstAtMostAHundred) {
    std::vector<ProcessInfo> processes;
    // i = 0 gives 150 letters with pid 1000, and i = 149 gives a single "w" with pid 1149.
    for (std::uint32_t i = 0; i < 150; ++i)  // names "w", "ww", ... in reverse length order
        processes.push_back({1000 + i, std::string(150 - i, 'w'), std::nullopt, 0, 0});
    processes.push_back({99, "ww", std::nullopt, 0, 0});  // the shortest shown name of all
    auto hits = process_hits(processes, accounts, make_tokens("w"));
    // 151 processes match, and the cut to 100 comes after sorting, since the shortest names stood
    // last in the input.
    ASSERT_EQ(hits.size(), 100u);
    // Length is measured on the shown name, pid included: "ww" with a two-digit pid is one
    // character shorter than "w" with a four-digit one.
    EXPECT_EQ(hits[0].n, "ww · pid 99");
    EXPECT_EQ(hits[1].n, "w · pid 1149");
    // With pid 99 in front, position k holds the name of k letters; 99 letters were made at i =
    // 51, hence pid 1051.
    EXPECT_EQ(hits[99].n, std::string(99, 'w') + " · pid 1051");

    // Equal lengths keep the order the list gave.
    std::vector<ProcessInfo> same = {{30, "bb", std::nullopt, 0, 0},
                                     {20, "aa", std::nullopt, 0, 0},
                                     {10, "ab", std::nullopt, 0, 0}};
    // Neither the alphabet nor the pid breaks the tie, as both would put "ab" first.
    EXPECT_EQ(shown(process_hits(same, accounts, make_tokens("b"))),
              (std::vector<std::string>{"bb · pid 30 @ root/bb", "ab · pid 10 @ root/ab"}));
}

TEST(ProcessesSource, FindsARealProgramByItsFolder) {
    testing::TempDir dir;
    // Unique to this run: other runs of the tests may share the machine.
    const std::string folder = "Zyxwv" + std::to_string(getpid());
    testing::ProcessProbe probe(dir / (folder + " Tools/sv-tool"));
    probe.wait_until_running();
    Hits hits = processes_source({"files", "proc"}, make_tokens(folder));
    // The program is called "sv-tool", so only the folder in its path can match.
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].n, "sv-tool · pid " + std::to_string(probe.pid()));
    EXPECT_EQ(hits[0].p, probe.path());
    // The source answers only when its kind is among those asked for, spelled exactly "proc"; the
    // probe is still running here.
    EXPECT_TRUE(processes_source({"Proc", "files"}, make_tokens(folder)).empty());
}

// Many searches at once while programs start and end around them.
TEST(ProcessesSourceConcurrency, SearchesWhileProcessesComeAndGo) {
    testing::TempDir dir;
    testing::ProcessProbe steady(dir / "sv-steady-probe");
    steady.wait_until_running();
    std::atomic<bool> done{false};
    // Keeps the process list changing during the searches, so entries may vanish while a list is
    // being read; `done` ends it early once the searchers have finished.
    std::thread churn([&] {
        for (int i = 0; i < 40 && !done; ++i) {
            testing::ProcessProbe brief(dir / ("sv-brief-" + std::to_string(i)), "0");
            brief.reap();
        }
    });
    std::vector<std::thread> searchers;
    std::atomic<int> found{0};
    for (int t = 0; t < 4; ++t)
        searchers.emplace_back([&] {
            for (int i = 0; i < 10; ++i) {
                // Other runs of this test on the same machine may have probes of their own.
                Hits hits = processes_source({"proc"}, make_tokens("sv-steady"));
                // Exactly one hit must carry this path, so a search that misses the steady probe
                // or lists it twice is not counted.
                if (std::count_if(hits.begin(), hits.end(),
                                  [&](const Hit& hit) { return hit.p == steady.path(); }) == 1)
                    ++found;
            }
        });
    // The searchers are joined before `done` is set, so the churn is not told to stop while they
    // still search. Both joins must come before the locals the threads refer to go away.
    for (auto& s : searchers) s.join();
    done = true;
    churn.join();
    // 4 threads with 10 searches each.
    EXPECT_EQ(found, 40);
}

}  // namespace
}  // namespace sorvane
