/*
 * Lays out folder trees with known sizes, contents and times, runs run_scan over them and checks
 * the groups of copies, the list of largest files and the totals. A scan walks the folders in
 * phase 1, compares the files that are large enough in phase 2 and ends in phase 3. Progress
 * counters and the set of reported paths are shared by the whole process, so they outlast a scan
 * and several tests read them afterwards. The check_point hook in WalkLimits lets tests watch or
 * stop a scan at known steps.
 */
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "cleanup/latest_scan.hpp"
#include "cleanup/run_scan.hpp"
#include "cleanup/scan_progress.hpp"
#include "support/fixture.hpp"

namespace sorvane {
namespace {

using testing::pseudo_random_bytes;

using testing::TempDir;

// A file of `size` zero bytes that takes no room on disk.
std::string sparse_file(const TempDir& dir, const std::string& relative, std::uint64_t size) {
    const std::string path = dir.file(relative, "");
    // Growing an empty file this way leaves a hole that reads as zeros. Two such files of one size
    // are thus true copies, and hundreds of them cost next to no disk space.
    if (truncate(path.c_str(), static_cast<off_t>(size)) != 0) throw std::runtime_error("truncate");
    return path;
}

std::vector<std::string> paths_of(const std::vector<FileEntry>& entries) {
    std::vector<std::string> out;
    for (const auto& entry : entries) out.push_back(entry.path);
    return out;
}

// Joins the paths from both lists. Being a set, it holds a file once even when it appears in a
// group and among the largest, so a test can compare it with the exact files expected.
std::set<std::string> all_listed(const ScanResult& result) {
    std::set<std::string> out;
    for (const auto& group : result.groups)
        for (const auto& file : group.files) out.insert(file.path);
    for (const auto& entry : result.largest) out.insert(entry.path);
    return out;
}

ScanResult scan_ok(const std::string& root, const WalkLimits& limits = {}) {
    auto result = run_scan(root, limits);
    // Throwing ends the calling test at once; the fatal ASSERT macros cannot be used in a function
    // that returns a value.
    if (!result) throw std::runtime_error("scan failed: " + result.error());
    return std::move(*result);
}

// Names of one file are not copies of each other: a file and its hard link form no group, and with
// a true copy beside them the group counts the file once.
TEST(CleanupScan, HardLinksAreOneFileNotCopies) {
    TempDir dir;
    const std::string content = pseudo_random_bytes(512000, 9);
    const std::string linked = dir.file("linked/a", content);
    // Both names now lead to one inode, so deleting one of them would free nothing and there is no
    // waste to report.
    ASSERT_EQ(link(linked.c_str(), (dir / "linked/b").c_str()), 0);
    ScanResult alone = scan_ok(dir / "linked");
    EXPECT_TRUE(alone.groups.empty());
    EXPECT_EQ(alone.wasted, 0u);

    dir.file("linked/copy", content);
    ScanResult with_copy = scan_ok(dir / "linked");
    ASSERT_EQ(with_copy.groups.size(), 1u);
    // Three names but two files: one of the linked names and the copy. Waste counts the spare
    // files only, here 1 × 512000.
    EXPECT_EQ(with_copy.groups[0].files.size(), 2u);
    EXPECT_EQ(with_copy.groups[0].wasted, 512000u);
    EXPECT_EQ(with_copy.wasted, 512000u);
}

TEST(CleanupScan, ComparesOnlyFromTheMinimumSizeAndSamplesThreeWindows) {
    TempDir dir;
    // One byte below the smallest size that is compared; the pair of 262144 bytes further down
    // sits exactly on it.
    const std::string small = pseudo_random_bytes(262143, 1);
    dir.file("small/a", small);
    dir.file("small/b", small);
    const std::string exact = pseudo_random_bytes(262144, 2);
    dir.file("exact/a", exact);
    dir.file("exact/b", exact);
    // Equal in the three windows (0, S/2-8192 and S-16384, 16 KiB each), different elsewhere.
    const std::size_t size = 1 << 20;
    std::string twin = pseudo_random_bytes(size, 3);
    dir.file("twins/a", twin);
    // With S = 1048576 the windows cover bytes 0 to 16383, 516096 to 532479 and 1032192 to
    // 1048575. The four flipped bytes are 16384, 516095, 532480 and 1032191, each directly beside
    // a window. A window that was shifted or widened by one byte would see a difference, and the
    // twins would no longer form a group.
    twin[16384] ^= 1;
    twin[size / 2 - 8193] ^= 1;
    twin[size / 2 + 8192] ^= 1;
    twin[size - 16385] ^= 1;
    dir.file("twins/b", twin);
    // Different inside the middle window only.
    std::string near = pseudo_random_bytes(size + 1, 4);
    dir.file("near/a", near);
    // Byte 524288 lies inside the middle window, so this pair must not be grouped. Its size is one
    // byte more than that of the twins, which keeps the two pairs from being compared with each
    // other.
    near[(size + 1) / 2] ^= 1;
    dir.file("near/b", near);

    ScanResult result = scan_ok(dir.path());
    EXPECT_EQ(result.root, dir.path());
    EXPECT_EQ(result.files, 8u);
    // The twins and the exact pair; the group with more waste comes first.
    ASSERT_EQ(result.groups.size(), 2u);
    EXPECT_EQ(result.groups[0].size, size);
    EXPECT_EQ(result.groups[0].wasted, size);
    EXPECT_EQ(result.groups[1].size, 262144u);
    EXPECT_EQ(result.wasted, size + 262144u);
    EXPECT_FALSE(result.truncated);
    // The 262,143-byte files are not compared, but they are among the largest.
    EXPECT_EQ(result.largest.size(), 8u);
    EXPECT_EQ(result.largest.back().size, 262143u);
    EXPECT_GE(result.ms, 0.0);
    // Of the eight files the two small ones are left out. The near pair counts as compared
    // although it forms no group.
    EXPECT_EQ(scan_progress().compared.load(), 6u);
    EXPECT_EQ(scan_progress().to_compare.load(), 6u);
}

TEST(CleanupScan, ThreeCopiesAreOneGroupOrderedOldestThenShortestPath) {
    TempDir dir;
    const std::string content = pseudo_random_bytes(300000, 5);
    const std::string newest = dir.file("a", content);
    const std::string long_old = dir.file("deeper/folder/b", content);
    const std::string short_old = dir.file("c", content);
    testing::set_mtime(newest, 2000000000, 0);
    testing::set_mtime(long_old, 1000000000, 123456789);
    // Same time as long_old down to the nanosecond, so only the length of the path can decide
    // between the two.
    testing::set_mtime(short_old, 1000000000, 123456789);

    ScanResult result = scan_ok(dir.path());
    ASSERT_EQ(result.groups.size(), 1u);
    // One of the three copies is kept, so the waste is (3 - 1) × 300000 = 600000.
    EXPECT_EQ(result.groups[0].wasted, 2u * 300000u);
    EXPECT_EQ(paths_of(result.groups[0].files),
              (std::vector<std::string>{short_old, long_old, newest}));
    // Times are in milliseconds with the rest cut off: 1000000000 s and 123456789 ns give
    // 1000000000123.
    EXPECT_EQ(result.groups[0].files[0].t, 1000000000123);
    EXPECT_EQ(result.groups[0].files[0].name, "c");
}

TEST(CleanupScan, SkipsDotNamesSkipFoldersLinksAndOtherFiles) {
    TempDir outer;
    // The root itself is entered even though its name begins with "." and is in the skip list.
    const std::string root = outer.folder(".hidden/Trash");
    TempDir& dir = outer;
    const std::string content = pseudo_random_bytes(300000, 6);
    const std::string kept = dir.file(".hidden/Trash/kept", content);
    const std::string deep = dir.file(".hidden/Trash/x/y/kept", content);
    // Names in the skip list match in upper or lower case and at any of the depths tried here, and
    // names starting with a dot are left out for files as well as folders. The skipped files hold
    // the same bytes as kept, so one that slipped through would raise the file count and join the
    // group.
    for (const char* skipped : {"x/dev/f", "x/y/SNAP/f", "x/TRASH/f", "Node_Modules/f",
                                "x/$RECYCLE.BIN/f", "x/.git/f", "x/.dotfile", "lost+found/f"})
        dir.file(std::string(".hidden/Trash/") + skipped, content);
    // A file named like a skipped folder is still counted.
    const std::string file_named_dev = dir.file(".hidden/Trash/x/dev2/dev", "small");
    dir.link(".hidden/Trash/link-to-file", kept);
    dir.link(".hidden/Trash/link-to-folder", dir / ".hidden/Trash/x");
    // A FIFO has no size or content to compare, and opening one for reading can block until a
    // writer appears.
    ASSERT_EQ(mkfifo((dir / ".hidden/Trash/fifo").c_str(), 0600), 0);

    ScanResult result = scan_ok(root);
    EXPECT_EQ(result.files, 3u);
    ASSERT_EQ(result.groups.size(), 1u);
    EXPECT_EQ(all_listed(result), (std::set<std::string>{kept, deep, file_named_dev}));
}

TEST(CleanupScan, RootMayBeALinkToAFolder) {
    TempDir dir;
    dir.file("real/f", "x");
    const std::string link = dir.link("link", dir / "real");
    ScanResult result = scan_ok(link);
    EXPECT_EQ(result.files, 1u);
    // Paths are built from the root as it was given, so the link's name stays in them instead of
    // the real folder's.
    EXPECT_EQ(result.largest[0].path, link + "/f");
}

TEST(CleanupScan, MissingRootFailsAndLeavesProgressAlone) {
    TempDir dir;
    dir.file("f", "x");
    scan_ok(dir.path());
    // Taken after a finished scan, so the counters are not all zero and a reset by a rejected root
    // would show.
    const Json before = progress_snapshot();
    for (const std::string& root : {dir / "missing", dir / "f", std::string()}) {
        auto result = run_scan(root);
        ASSERT_FALSE(result);
        // A root that is a plain file gets the same text as one that does not exist.
        EXPECT_EQ(result.error(), "that folder is no longer there");
        EXPECT_EQ(progress_snapshot(), before);
    }
}

TEST(CleanupScan, LargestListKeepsTheFirstFoundAmongEqualSizes) {
    TempDir dir;
    // 50 files of sizes 1001..1050 in the root, which is listed before any folder below it.
    for (int i = 1; i <= 50; ++i) dir.file("f" + std::to_string(i), std::string(1000 + i, 'x'));
    // Fifty files fill the list exactly, from f50 with 1050 bytes down to f1 with 1001.
    ScanResult first = scan_ok(dir.path());
    ASSERT_EQ(first.largest.size(), 50u);
    EXPECT_EQ(first.largest.front().size, 1050u);
    EXPECT_EQ(first.largest.back().path, dir / "f1");

    // A 51st file of the smallest size is not added.
    dir.file("sub/equal", std::string(1001, 'y'));
    ScanResult equal_added = scan_ok(dir.path());
    EXPECT_EQ(equal_added.largest.size(), 50u);
    // sub/equal ties with f1 at 1001 bytes but is found later, and a full list gives up a place
    // only to a larger file.
    EXPECT_EQ(equal_added.largest.back().path, dir / "f1");

    // A larger one pushes the smallest out; among equal sizes the one found first stays ahead.
    dir.file("sub/bigger", std::string(1051, 'z'));
    const std::string root_bigger = dir.file("f51", std::string(1051, 'w'));
    ScanResult pushed = scan_ok(dir.path());
    EXPECT_EQ(pushed.largest[0].path, root_bigger);
    EXPECT_EQ(pushed.largest[1].path, dir / "sub/bigger");
    // Two files of 1051 bytes take the first places, which leaves 48 for the sizes 1050 down to
    // 1003. The last of those is f3; f1 and f2 drop out.
    EXPECT_EQ(pushed.largest.back().path, dir / "f3");
}

TEST(CleanupScan, KeepsTheFiveHundredGroupsWithTheMostWasted) {
    TempDir dir;
    // 600 pairs of zero-filled sparse files of distinct sizes; one extra copy of the smallest
    // size makes that group a triple that still ranks by wasted bytes.
    for (int i = 0; i < 600; ++i) {
        // Sizes are 4096 bytes apart, so only the two files of a pair share a size and each pair
        // is a group of its own.
        const std::uint64_t size = DUP_MIN_SIZE + static_cast<std::uint64_t>(i) * 4096;
        sparse_file(dir, "g" + std::to_string(i) + "/a", size);
        sparse_file(dir, "g" + std::to_string(i) + "/b", size);
    }
    ScanResult result = scan_ok(dir.path());
    ASSERT_EQ(result.groups.size(), 500u);
    std::uint64_t wasted = 0;
    for (std::size_t i = 0; i < result.groups.size(); ++i) {
        // Index 0 holds the pair made with i = 599 and index 499 the one with i = 100; the hundred
        // smallest pairs are cut.
        EXPECT_EQ(result.groups[i].size, DUP_MIN_SIZE + (599 - i) * 4096);
        wasted += result.groups[i].wasted;
    }
    // The total covers the 500 groups that are returned, not the hundred that were cut, although
    // all 1200 files were compared.
    EXPECT_EQ(result.wasted, wasted);
    EXPECT_EQ(result.files, 1200u);
    EXPECT_EQ(scan_progress().to_compare.load(), 1200u);
}

TEST(CleanupScan, StopsAtTheFileCapAfterCountingTheLastFile) {
    TempDir dir;
    for (int i = 0; i < 10; ++i) dir.file("f" + std::to_string(i), "x");
    WalkLimits limits;
    limits.file_cap = 10;
    ScanResult exact = scan_ok(dir.path(), limits);
    EXPECT_EQ(exact.files, 10u);
    // Reaching the cap sets the flag even when no file is left over: ten files with a cap of 10
    // are all counted and still reported as truncated. With a cap of 11 the limit is not reached.
    EXPECT_TRUE(exact.truncated);
    limits.file_cap = 11;
    EXPECT_FALSE(scan_ok(dir.path(), limits).truncated);
}

TEST(CleanupScan, NeverCrossesIntoAMountPoint) {
    if (geteuid() != 0) GTEST_SKIP() << "mounting a tmpfs needs root";
    TempDir dir;
    const std::string content = pseudo_random_bytes(300000, 7);
    const std::string a = dir.file("a", content);
    const std::string mounted = dir.folder("mnt");
    if (mount("tmpfs", mounted.c_str(), "tmpfs", 0, "size=4m") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
    // Unmounts on any way out of the test, a thrown scan failure included. It is declared after
    // dir and so destroyed before it, which takes the mount away before the temporary folder goes.
    // MNT_DETACH detaches the mount even if something still uses it.
    struct Unmount {
        std::string path;
        ~Unmount() { umount2(path.c_str(), MNT_DETACH); }
    } unmount{mounted};
    // Written after mounting, so the files live on the tmpfs. They hold the same bytes as a: a
    // scan that crossed over would count three files and report a group.
    testing::write_file(mounted + "/b", content);
    testing::write_file(mounted + "/sub/c", content);

    ScanResult result = scan_ok(dir.path());
    EXPECT_EQ(result.files, 1u);
    EXPECT_TRUE(result.groups.empty());
    // The mount point itself is still scanned when it is the root.
    EXPECT_EQ(scan_ok(mounted).files, 2u);
}

TEST(CleanupScan, PublishesProgressInStepsThroughEachPhase) {
    TempDir dir;
    for (int folder = 0; folder < 6; ++folder)
        for (int i = 0; i < 300; ++i)
            dir.file("d" + std::to_string(folder) + "/f" + std::to_string(i), "x");
    const std::string content = pseudo_random_bytes(300000, 8);
    dir.file("big1", content);
    dir.file("big2", content);
    dir.file("big3", pseudo_random_bytes(300000, 9));

    struct Seen {
        std::uint8_t phase;
        std::uint64_t files, compared, to_compare;
    };
    std::vector<Seen> seen;
    WalkLimits limits;
    // Called once for each folder, before its files are counted, and once for each candidate,
    // before it is compared. The numbers recorded are therefore those published up to that moment.
    limits.check_point = [&] {
        const ScanProgress& p = scan_progress();
        seen.push_back({p.phase.load(), p.files.load(), p.compared.load(), p.to_compare.load()});
    };
    ScanResult result = scan_ok(dir.path(), limits);
    EXPECT_EQ(result.files, 1803u);
    EXPECT_EQ(scan_progress().phase.load(), 3);
    EXPECT_EQ(scan_progress().files.load(), 1803u);
    EXPECT_EQ(scan_progress().compared.load(), 3u);

    // Seven folders listed, then three candidates.
    ASSERT_EQ(seen.size(), 7u + 3u);
    std::uint64_t last_files = 0;
    for (std::size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(seen[i].phase, 1);
        // During the walk the count is published only in steps of 512, so it may lag behind.
        // Before the last folder 1503 files are counted, and the latest multiple of 512 is 1024.
        EXPECT_EQ(seen[i].files % 512, 0u);
        EXPECT_GE(seen[i].files, last_files);
        last_files = seen[i].files;
    }
    EXPECT_EQ(last_files, 1024u);  // 3 + 5 × 300 counted before the last folder
    for (std::size_t i = 7; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].phase, 2);
        // The exact total, 6 × 300 + 3, is published before comparing starts.
        EXPECT_EQ(seen[i].files, 1803u);
        EXPECT_EQ(seen[i].to_compare, 3u);
        // Gives 0, 1 and 2 for the three candidates, as the hook runs before the current one is
        // counted.
        EXPECT_EQ(seen[i].compared, i - 7);
    }
}

// Stops the scan at the n-th check point.
WalkLimits stop_at(int n) {
    WalkLimits limits;
    // The counter lives inside the lambda, so a new call of stop_at starts again from zero.
    // Testing for equality calls stop_scan just once, at call n, and not at the later ones.
    limits.check_point = [n, calls = 0]() mutable {
        if (++calls == n) stop_scan();
    };
    return limits;
}

TEST(CleanupScan, StopDuringTheWalkOrTheComparingAnswersStopped) {
    TempDir dir;
    const std::string content = pseudo_random_bytes(300000, 10);
    dir.file("a/one", content);
    dir.file("b/two", content);
    dir.file("b/three", content);
    ScanResult finished = scan_ok(dir.path());
    ASSERT_TRUE(latest_scan().contains(dir / "a/one"));

    for (int stop_point : {2, 4, 5}) {  // the walk lists 3 folders; 3 candidates follow
        auto stopped = run_scan(dir.path(), stop_at(stop_point));
        ASSERT_FALSE(stopped) << stop_point;
        EXPECT_EQ(stopped.error(), "stopped");
        EXPECT_EQ(scan_progress().phase.load(), 3);
        // Check points 1 to 3 belong to the walk and 4 to 6 to the candidates. A stop takes effect
        // before the current candidate is compared: stopping at 4 leaves 0 compared, at 5 leaves
        // 1. The separate case for the walk also avoids 2 - 4u, which would wrap around to a huge
        // number.
        EXPECT_EQ(scan_progress().compared.load(), stop_point <= 3 ? 0u : stop_point - 4u);
        // Paths from the earlier finished scan must not outlive a stopped one.
        EXPECT_FALSE(latest_scan().contains(dir / "a/one"));
    }
    // The next scan clears the stop flag and runs normally.
    EXPECT_EQ(scan_ok(dir.path()).groups.size(), 1u);
    EXPECT_TRUE(latest_scan().contains(dir / "a/one"));
}

TEST(CleanupScan, LatestScanHoldsEveryReportedPathComparedAsPaths) {
    TempDir dir;
    const std::string content = pseudo_random_bytes(300000, 11);
    const std::string a = dir.file("x/a", content);
    const std::string b = dir.file("x/b", content);
    const std::string small = dir.file("x/small", "y");
    ScanResult result = scan_ok(dir.path() + "//");
    // The root is returned as it was given, while the lookups below ignore the extra slashes.
    EXPECT_EQ(result.root, dir.path() + "//");
    for (const auto& path : {a, b, small}) EXPECT_TRUE(latest_scan().contains(path)) << path;
    EXPECT_TRUE(latest_scan().contains(dir.path() + "//x///a"));
    EXPECT_TRUE(latest_scan().contains(dir.path() + "/./x/a/"));
    EXPECT_FALSE(latest_scan().contains(dir.path() + "/X/a"));
    // The set holds the reported files only; a folder that was merely walked through is not in it.
    EXPECT_FALSE(latest_scan().contains(dir.path() + "/x"));
    // Removing by a different spelling takes out the same entry that a names, and leaves b alone.
    latest_scan().remove(dir.path() + "//x/a");
    EXPECT_FALSE(latest_scan().contains(a));
    EXPECT_TRUE(latest_scan().contains(b));
    // stop_scan empties the set even though no scan is running.
    stop_scan();
    EXPECT_FALSE(latest_scan().contains(b));
}

TEST(CleanupScan, PathKeyTreatsRepeatedAndTrailingSeparatorsAsOne) {
    const std::pair<const char*, const char*> cases[] = {
        {"/a/b", "/a/b"}, {"/a//b/", "/a/b"}, {"//a/./b", "/a/b"},    {"/", "/"}, {"a/b", "a/b"},
        {"./a", "./a"},   {"", ""},           {"/a/../b", "/a/../b"},
    };
    // Repeated slashes, a trailing slash and a "." in the middle disappear, so "//a/./b" becomes
    // "/a/b". A leading "./" stays, and ".." is not resolved, because with symbolic links
    // "/a/../b" may be a different file from "/b".
    for (auto [path, key] : cases) EXPECT_EQ(path_key(path), key) << path;
}

}  // namespace
}  // namespace sorvane
