// A folder tree deeper than the process has descriptors, walked under the usual limit of 1024.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "support/descriptor_limit.hpp"
#include "support/fixture.hpp"
#include "support/host_process.hpp"

namespace sorvane {
namespace {

using testing::HostProcess;
using testing::TempDir;

constexpr int DEPTH = 1800;

// Level by level: folders a, b and c, and the tree goes on in a. Returns how many it made.
int make_deep_tree(const std::string& root) {
    int folder = open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int made = 0;
    for (int level = 0; level < DEPTH; ++level) {
        for (const char* name : {"a", "b", "c"}) {
            EXPECT_EQ(mkdirat(folder, name, 0700), 0);
            ++made;
        }
        const int next = openat(folder, "a", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        close(folder);
        folder = next;
    }
    close(folder);
    return made;
}

TEST(DeepWalk, ATreeDeeperThanTheDescriptorLimitIsListedWhole) {
    TempDir dir;
    const std::string root = dir.folder("deep");
    const int folders = make_deep_tree(root);
    const std::string text = dir.file("plain.txt", "some text");
    std::optional<HostProcess> host;
    {
        const DescriptorLimit limit(1024);
        host.emplace();
    }
    const Json scope = {{"path", root}, {"indexed", false}};
    host->call("locate", {{"query", "c"}, {"sources", Json::array()}, {"scope", scope}});
    Json progress;
    for (int i = 0; i < 6000; ++i) {
        progress = host->call("place_progress", {{"path", root}})["ok"];
        if (progress[1] == true) break;
        // Other commands that open files keep working while the walk runs.
        EXPECT_EQ(host->call("preview", {{"path", text}})["ok"]["body"], "some text");
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(progress.dump(), "[" + std::to_string(folders) + ",true]");
    EXPECT_EQ(host->call("preview", {{"path", text}})["ok"]["body"], "some text");
}

}  // namespace
}  // namespace sorvane
