/*
 * Runs cleanup scans over temporary folders through a host process and checks the JSON that comes
 * back. The first test pins down key order, totals and error texts for a tree with two equal
 * files, waiting for each answer in turn. The second sends a scan and 200 progress requests
 * without waiting between them, then collects the answers by id, so that the counts can be watched
 * while the scan goes on.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fixture.hpp"
#include "support/host_process.hpp"

namespace sorvane {
namespace {

using testing::HostProcess;
using testing::TempDir;

// Keys come out in the order the object stores them, so comparing with a plain list checks their
// order as well as their presence.
std::vector<std::string> keys_of(const Json& object) {
    std::vector<std::string> keys;
    for (auto it = object.begin(); it != object.end(); ++it) keys.push_back(it.key());
    return keys;
}

TEST(CleanupScanHost, AnswersTheScanResultAndItsFailures) {
    TempDir dir;
    const std::string content(300000, 'c');
    dir.file("a", content);
    dir.file("sub/b", content);
    HostProcess host;

    Json answer = host.call("cleanup_scan", {{"path", dir.path()}});
    const Json& result = answer["ok"];
    EXPECT_EQ(keys_of(result), (std::vector<std::string>{"root", "files", "groups", "wasted",
                                                         "largest", "ms", "truncated"}));
    EXPECT_EQ(result["root"], dir.path());
    EXPECT_EQ(result["files"], 2);
    EXPECT_TRUE(result["ms"].is_number_float());
    EXPECT_EQ(result["truncated"], false);
    ASSERT_EQ(result["groups"].size(), 1u);
    EXPECT_EQ(keys_of(result["groups"][0]), (std::vector<std::string>{"size", "wasted", "files"}));
    EXPECT_EQ(keys_of(result["groups"][0]["files"][0]),
              (std::vector<std::string>{"path", "name", "size", "t"}));
    // Two equal files of 300000 bytes waste one of them: (2 - 1) * 300000.
    EXPECT_EQ(result["wasted"], 300000);
    EXPECT_EQ(host.call("cleanup_progress")["ok"].dump(),
              R"({"phase":3,"files":2,"compared":2,"to_compare":2})");

    EXPECT_EQ(host.call("cleanup_scan", {{"path", dir / "missing"}})["err"],
              "that folder is no longer there");
    EXPECT_EQ(host.call("cleanup_scan")["err"], "command cleanup_scan missing required key path");
    EXPECT_EQ(host.call("cleanup_scan", {{"path", 5}})["err"],
              "invalid args `path` for command `cleanup_scan`: invalid type: integer `5`, "
              "expected a string");
    EXPECT_EQ(host.call("cleanup_stop")["ok"], nullptr);
}

TEST(CleanupScanHost, ProgressAnswersWhileAScanRuns) {
    TempDir dir;
    for (int folder = 0; folder < 20; ++folder)
        for (int i = 0; i < 200; ++i)
            dir.file("d" + std::to_string(folder) + "/f" + std::to_string(i), "x");
    HostProcess host;
    host.send("scan", "cleanup_scan", {{"path", dir.path()}});
    for (int i = 0; i < 200; ++i) host.send(i, "cleanup_progress");

    std::uint8_t last_phase = 0;
    for (int i = 0; i < 200; ++i) {
        const Json progress = host.answer(i)["ok"];
        const std::uint8_t phase = progress["phase"];
        EXPECT_GE(phase, last_phase);
        last_phase = phase;
        // Phase 1 may report only multiples of 512, such as 0, 512 or 3584. The total of 4000 is 7
        // * 512 + 416, so it can appear only in another phase.
        if (phase == 1) {
            EXPECT_EQ(progress["files"].get<std::uint64_t>() % 512, 0u);
        }
    }
    EXPECT_EQ(host.answer("scan")["ok"]["files"], 4000);
    EXPECT_EQ(host.call("cleanup_progress")["ok"]["files"], 4000);
}

}  // namespace
}  // namespace sorvane
