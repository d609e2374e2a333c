// Inputs at the edges: paths holding NUL, and moves on a drive with no room left.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "support/fixture.hpp"
#include "support/host_process.hpp"
#include "support/mount_namespace.hpp"

namespace sorvane {
namespace {

using testing::HostProcess;
using testing::TempDir;

// One request that has to be refused. `key` is the top-level argument the error names, even when
// the NUL path sits deeper: for locate it is scope, although the path is inside it.
struct NulCase {
    const char* command;
    const char* key;
    Json args;  // "@" in a text stands for the NUL path
};

// Replaces every "@" text in `args` by `path`.
Json with_path(Json args, const std::string& path) {
    if (args.is_string() && args == "@") return path;
    // Goes through array elements and object values at any depth and leaves object keys alone.
    // `args` is a copy, so the caller's row keeps its "@".
    if (args.is_structured())
        for (auto& value : args) value = with_path(value, path);
    return args;
}

TEST(EdgeInputs, PathsHoldingNulAreRefusedByEveryCommand) {
    TempDir home;
    const std::string secret = home.file("secret", "not an image");
    home.file("secret.png", "a real image");
    // Cut at the NUL, this names the existing file `secret`; taken whole, it ends in .png. The NUL
    // is added as a one-character string because "\0" read as a C string would add nothing.
    const std::string nul_path = secret + std::string(1, '\0') + ".png";
    HostProcess host({"HOME=" + home.path(), "XDG_DATA_HOME=" + home.folder("data")});
    const NulCase cases[] = {
        {"preview", "path", {{"path", "@"}}},
        {"reveal", "path", {{"path", "@"}}},
        {"place_progress", "path", {{"path", "@"}}},
        {"cleanup_scan", "path", {{"path", "@"}}},
        {"cleanup_trash", "items", {{"items", Json::array({{{"path", "@"}, {"keep", nullptr}}})}}},
        {"cleanup_trash", "items", {{"items", Json::array({Json::array({secret, "@"})})}}},
        {"trash_restore", "ids", {{"ids", Json::array({"@"})}}},
        {"locate",
         "scope",
         {{"query", "secret"},
          {"sources", Json::array()},
          {"scope", {{"path", "@"}, {"indexed", false}}}}},
    };
    for (const auto& row : cases) {
        Json answer = host.call(row.command, with_path(row.args, nul_path));
        EXPECT_EQ(answer["err"], std::string("invalid args `") + row.key + "` for command `" +
                                     row.command + "`: a path cannot hold a NUL character")
            << row.command << " " << answer.dump();
    }
    const std::string url = std::string("https://example.org/") + '\0' + ".evil";
    Json answer = host.call("reveal", {{"url", url}});
    EXPECT_EQ(answer["err"],
              "invalid args `url` for command `reveal`: an address cannot hold a NUL character");
    // Nothing was scanned or moved.
    EXPECT_TRUE(std::filesystem::exists(secret));
    // A count of 0 shows that the refused cleanup_scan row did not get as far as counting files.
    EXPECT_EQ(host.call("cleanup_progress")["ok"]["files"], 0);
}

// Fills the file system holding `folder` with one file written until the drive refuses.
void fill_drive(const std::string& folder) {
    const int fd = open((folder + "/filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    const std::string block(4096, 'f');
    // A short write still counts as progress, so the loop goes on until a write fails.
    while (write(fd, block.data(), block.size()) > 0) {
    }
    // errno is checked before close, which could overwrite it.
    EXPECT_EQ(errno, ENOSPC);
    close(fd);
}

// Uses up the drive's file entries, so no file or folder can be made on it.
void use_up_entries(const std::string& folder) {
    // The files stay empty, so entries run out and not space for data. The loop ends only when
    // open fails, so the volume must have a limit on entries.
    for (int i = 0;; ++i) {
        const int fd =
            open((folder + "/e" + std::to_string(i)).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0) {
            EXPECT_EQ(errno, ENOSPC);
            return;
        }
        // Closing each file at once keeps the process from reaching its own descriptor limit
        // first, which would give EMFILE in place of ENOSPC.
        close(fd);
    }
}

TEST(EdgeInputs, AFullDriveIsNamedAsTheCauseOfAFailedMove) {
    // This has to come before the mounts, which should stay private to the test, and before the
    // host starts, so that the host sees the same mounts.
    const std::string refused = testing::enter_private_mount_namespace();
    if (!refused.empty()) GTEST_SKIP() << "no private mount namespace here: " << refused;
    TempDir home;
    // A drive can be full in two ways: no blocks left for data, or no entries left for new files.
    // Each round gets its own volume and its own host.
    for (const bool by_entries : {false, true}) {
        const std::string volume = home.folder(by_entries ? "entries" : "blocks");
        ASSERT_EQ(testing::mount_tmpfs(volume, 1 << 20, by_entries ? 16 : 0), "");
        // Declared before the host, so it is destroyed after it, also when a failed ASSERT leaves
        // the test early.
        const testing::Unmounter unmount(volume);
        const std::string big = volume + "/big.bin";
        // The volume holds 1 << 20 = 1048576 bytes, so these 200000 fit as long as they are
        // written before the drive is filled.
        testing::write_file(big, std::string(200000, 'b'));
        if (by_entries) {
            use_up_entries(volume);
        } else {
            fill_drive(volume);
        }
        HostProcess host({"HOME=" + home.path(), "XDG_DATA_HOME=" + home.folder("data")});
        // cleanup_trash skips paths that are not in the latest scan, so without this step the move
        // would fail for the wrong reason.
        ASSERT_TRUE(host.call("cleanup_scan", {{"path", volume}}).contains("ok"));
        Json answer = host.call("cleanup_trash",
                                {{"items", Json::array({{{"path", big}, {"keep", nullptr}}})}});
        ASSERT_EQ(answer["ok"]["skipped"].size(), 1u) << answer.dump();
        const std::string reason = answer["ok"]["skipped"][0][1];
        // The reason has to carry the system's text for ENOSPC; the general message about having
        // no usable Trash would hide the real cause.
        EXPECT_NE(reason.find("No space left on device"), std::string::npos) << reason;
        EXPECT_EQ(reason.find("no Trash that Sorvane may use"), std::string::npos) << reason;
        EXPECT_TRUE(std::filesystem::exists(big));
        EXPECT_EQ(answer["ok"]["moved"], Json::array());
    }
}

}  // namespace
}  // namespace sorvane
