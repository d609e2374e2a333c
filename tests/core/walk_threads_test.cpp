// Walks listed by several threads at once list exactly what one reader lists, in its order, with
// its additions and its stops. The suite also runs under ThreadSanitizer.

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "sources/files/path_store.hpp"
#include "sources/files/walk_registry.hpp"
#include "sources/files/walker.hpp"
#include "support/descriptor_limit.hpp"
#include "support/fixture.hpp"

namespace sorvane {
namespace {

using testing::TempDir;

bool skipped_name(const std::string& name) {
    return name.starts_with('.') || name == "AppData" || name == "System Volume Information" ||
           name == "node_modules" || name == "$RECYCLE.BIN";
}

// One reader with the system's plain directory calls: depth first, the subfolder found last read
// next, a folder's entries before anything below them; links and unreadable folders are listed
// but not entered.
std::vector<std::string> one_reader(const std::string& root) {
    std::vector<std::string> listed;
    std::vector<std::string> stack{root};
    while (!stack.empty()) {
        const std::string folder = stack.back();
        stack.pop_back();
        DIR* open = opendir(folder.c_str());
        if (open == nullptr) continue;
        while (const dirent* entry = readdir(open)) {
            const std::string name = entry->d_name;
            if (skipped_name(name)) continue;
            const std::string path = folder + "/" + name;
            struct stat info {};
            if (lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) stack.push_back(path);
            listed.push_back(path);
        }
        closedir(open);
    }
    return listed;
}

struct Walked {
    std::vector<std::string> paths;
    bool complete = false;
    bool dropped = false;
};

Walked walk(const std::string& root, WalkLimits limits) {
    FolderWalk walk;
    run_walker(root, walk, limits);
    Walked out;
    for (std::size_t i = 0; i < walk.paths.size(); ++i) out.paths.emplace_back(walk.paths.at(i));
    out.complete = walk.complete;
    out.dropped = walk.dropped;
    return out;
}

// A tree with something of everything a walk meets: folders of very different sizes, nested
// several levels, skipped names with content, links to a folder and to its own parent, names that
// are not UTF-8 and a folder nobody but its owner may read.
void make_mixed_tree(const TempDir& dir) {
    std::mt19937 random(20261218);
    std::vector<std::string> folders{""};
    for (int made = 0; made < 160; ++made) {
        const std::string& parent =
            folders[std::uniform_int_distribution<std::size_t>(0, folders.size() - 1)(random)];
        std::string name = "d" + std::to_string(made);
        if (made % 9 == 0) name += "-\xff\xfe";  // not UTF-8
        folders.push_back(parent.empty() ? name : parent + "/" + name);
        dir.folder(folders.back());
    }
    for (std::size_t f = 0; f < folders.size(); ++f) {
        const int files = f == 7 ? 1500 : std::uniform_int_distribution<int>(0, 25)(random);
        for (int i = 0; i < files; ++i) {
            std::string name = "file " + std::to_string(i) + (i % 13 == 0 ? "\xe9.txt" : ".txt");
            dir.file(folders[f].empty() ? name : folders[f] + "/" + name);
        }
    }
    dir.file("d1/.git/config");
    dir.file("d2/node_modules/pkg/index.js");
    dir.file("AppData/Local/cache.bin");
    dir.file(".hidden/inside.txt");
    dir.file("d3/.env");
    dir.link("d4/loop", dir.path());
    dir.link("d5/to-d6", dir / "d6");
    dir.file("closed/secret.txt");
    dir.file("closed/inner/deeper.txt");
    for (const auto& f : folders) chmod((dir / f).c_str(), 0755);
    chmod(dir.path().c_str(), 0755);
    chmod((dir / "closed").c_str(), 0700);
}

// Runs `check` as an unprivileged user in a child process (a root reads every folder), and
// answers what it wrote: empty when everything held.
template <typename Check>
std::string as_nobody(Check check) {
    int out[2];
    if (pipe(out) != 0) return "no pipe";
    const pid_t child = fork();
    if (child == 0) {
        close(out[0]);
        std::string failure = "cannot become nobody";
        if (geteuid() != 0 || (setgid(65534) == 0 && setuid(65534) == 0)) failure = check();
        if (write(out[1], failure.data(), failure.size()) < 0) _exit(4);
        _exit(0);
    }
    close(out[1]);
    std::string text;
    char buffer[4096];
    ssize_t n;
    while ((n = read(out[0], buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<std::size_t>(n));
    close(out[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        text += " (child status " + std::to_string(status) + ")";
    return text;
}

std::string first_difference(const std::vector<std::string>& expected,
                             const std::vector<std::string>& got) {
    for (std::size_t i = 0; i < std::min(expected.size(), got.size()); ++i)
        if (expected[i] != got[i])
            return "at " + std::to_string(i) + ": expected " + expected[i] + ", got " + got[i];
    if (expected.size() != got.size())
        return "expected " + std::to_string(expected.size()) + " paths, got " +
               std::to_string(got.size());
    return "";
}

TEST(WalkConcurrency, ManyThreadsListWhatOneReaderListsInItsOrder) {
    TempDir dir;
    make_mixed_tree(dir);
    const std::string failure = as_nobody([&]() -> std::string {
        const std::vector<std::string> expected = one_reader(dir.path());
        if (expected.size() < 2000) return "the fixture is too small";
        for (const auto& path : expected)
            if (path.find("closed/") != std::string::npos) return "nobody could read closed/";
        for (std::size_t threads : {1, 2, 8, 16}) {
            for (std::size_t batch : {std::size_t{1}, std::size_t{37}, WALK_BATCH}) {
                // A few bytes waiting hold the threads back to the folder the adding waits for.
                for (std::size_t waiting :
                     {std::size_t{1}, std::size_t{4096}, WALK_WAITING_BYTES}) {
                    const Walked got = walk(dir.path(), {batch, WALK_CAP, threads, waiting});
                    const std::string where = " (threads " + std::to_string(threads) + ", batch " +
                                              std::to_string(batch) + ", waiting " +
                                              std::to_string(waiting) + ")";
                    if (!got.complete) return "not complete" + where;
                    if (auto diff = first_difference(expected, got.paths); !diff.empty())
                        return diff + where;
                }
            }
        }
        return "";
    });
    EXPECT_EQ(failure, "");
}

// Where a capped walk stops depends on its additions: every cap gives the list that one thread
// gives, so the additions fall after the same folders.
TEST(WalkConcurrency, ACappedWalkStopsWhereOneThreadStops) {
    TempDir dir;
    for (int f = 0; f < 60; ++f)
        for (int i = 0; i < (f * 7) % 23; ++i)
            dir.file("f" + std::to_string(f % 6) + "/g" + std::to_string(f) + "/n" +
                     std::to_string(i));
    for (std::size_t cap = 1; cap < 700; cap += 23) {
        const Walked alone = walk(dir.path(), {50, cap, 1});
        const Walked together = walk(dir.path(), {50, cap, 8});
        ASSERT_TRUE(alone.complete);
        ASSERT_TRUE(together.complete) << "cap " << cap;
        ASSERT_EQ(together.paths, alone.paths) << "cap " << cap;
    }
}

// `folders` folders of `files` files each, spread over `parents` folders: wide enough that several
// threads list at once.
void make_wide_tree(const TempDir& dir, int parents, int folders, int files) {
    for (int f = 0; f < folders; ++f)
        for (int i = 0; i < files; ++i)
            dir.file("a" + std::to_string(f % parents) + "/b" + std::to_string(f) + "/file" +
                     std::to_string(i));
}

// forget in the middle of a walk: the walk ends at its next addition without completing, keeps
// nothing, and its threads are gone; the next walk of the folder lists it whole.
TEST(WalkConcurrency, ForgetDuringAWalkEndsItAndTheNextWalkListsEverything) {
    TempDir dir;
    make_wide_tree(dir, 10, 300, 40);
    const std::vector<std::string> expected = one_reader(dir.path());
    for (int round = 0; round < 5; ++round) {
        WalkHandle walk = walk_for(dir.path());
        if (round > 0) {  // later rounds wait for the first addition
            for (int i = 0; i < 5000; ++i) {
                {
                    std::lock_guard guard(walk->lock);
                    if (!walk->paths.empty() || walk->complete) break;
                }
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        }
        forget_walks();
        // The walker holds the walk until its threads have ended.
        for (int i = 0; i < 10000 && walk.use_count() > 1; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_EQ(walk.use_count(), 1) << "round " << round << ": the walker did not end";
        std::lock_guard guard(walk->lock);
        if (!walk->complete) {
            EXPECT_EQ(walk->paths.size(), 0u) << "round " << round;
        }
    }
    WalkHandle fresh = walk_for(dir.path());
    for (int i = 0; i < 10000 && !walk_progress(dir.path()).second; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::vector<std::string> listed;
    {
        std::lock_guard guard(fresh->lock);
        ASSERT_TRUE(fresh->complete);
        for (std::size_t i = 0; i < fresh->paths.size(); ++i)
            listed.emplace_back(fresh->paths.at(i));
    }
    EXPECT_EQ(listed, expected);
    forget_walks();
}

// A stop set by another thread while the listing threads run: run_walker returns without
// completing, having added nothing after it.
TEST(WalkConcurrency, AStopSetWhileListingEndsEveryThread) {
    TempDir dir;
    make_wide_tree(dir, 8, 200, 30);
    FolderWalk walk;
    std::thread stopper([&] {
        for (;;) {
            std::lock_guard guard(walk.lock);
            if (!walk.paths.empty() || walk.complete) {
                walk.stop = true;
                walk.paths.clear();
                return;
            }
        }
    });
    run_walker(dir.path(), walk, {64, WALK_CAP, 8});
    stopper.join();
    std::lock_guard guard(walk.lock);
    EXPECT_TRUE(walk.stop);
    if (!walk.complete) {
        EXPECT_EQ(walk.paths.size(), 0u);
    }
}

// A tree far deeper than the descriptors the process may open, walked by one thread and by many:
// listed whole, in one reader's order, and complete.
TEST(WalkConcurrency, ATreeDeeperThanTheDescriptorLimitIsListedWhole) {
    TempDir dir;
    std::string level = dir.path();
    for (int depth = 0; depth < 600; ++depth) {
        for (const char* name : {"a", "b", "c"})
            ASSERT_EQ(mkdir((level + "/" + name).c_str(), 0755), 0);
        testing::write_file(level + "/b/f", "x");
        level += "/a";
    }
    const std::vector<std::string> expected = one_reader(dir.path());
    for (std::size_t threads : {1, 2, 8}) {
        Walked got;
        {
            const DescriptorLimit limit(128);
            got = walk(dir.path(), {WALK_BATCH, WALK_CAP, threads});
        }
        EXPECT_TRUE(got.complete) << threads << " threads";
        EXPECT_FALSE(got.dropped) << threads << " threads";
        EXPECT_EQ(first_difference(expected, got.paths), "") << threads << " threads";
    }
}

// Paths laid out by a listing thread and appended at once are stored exactly as when appended one
// by one: the same bytes, chunks, and lists of non-ASCII and ASCII-folding paths, also where the
// paths cross from one chunk into the next.
TEST(PathStore, LaidOutLinesAreStoredAsPathByPath) {
    const std::vector<std::string> pieces = {"plain",
                                             "Stra\xC3\x9F"
                                             "e",
                                             "\xC4\xB0stanbul",
                                             "\xE2\x84\xAA"
                                             "elvin",
                                             "caf\xE9",
                                             "x"};
    PathStore one_by_one;
    PathStore laid_out;
    std::mt19937 random(7);
    std::size_t stored = 0;
    for (int block = 0; stored < 3 * PathStore::CHUNK_BYTES; ++block) {
        PathStore::Lines lines;
        const int count = block % 5 == 0 ? 4000 : std::uniform_int_distribution<int>(0, 40)(random);
        for (int i = 0; i < count; ++i) {
            std::string path = "/home/" + std::to_string(block) + "/";
            const int length = std::uniform_int_distribution<int>(1, 30)(random);
            for (int k = 0; k < length; ++k)
                path += pieces[std::uniform_int_distribution<std::size_t>(
                    0, pieces.size() - 1)(random)];
            one_by_one.append(path);
            lines.add(path);
            stored += path.size() + 1;
        }
        laid_out.append(lines);
    }
    ASSERT_EQ(laid_out.size(), one_by_one.size());
    ASSERT_GE(laid_out.chunks().size(), 3u);
    for (std::size_t i = 0; i < one_by_one.size(); ++i)
        ASSERT_EQ(laid_out.at(i), one_by_one.at(i)) << i;
    ASSERT_EQ(laid_out.chunks().size(), one_by_one.chunks().size());
    for (std::size_t c = 0; c < one_by_one.chunks().size(); ++c) {
        EXPECT_EQ(laid_out.chunks()[c].used, one_by_one.chunks()[c].used) << c;
        EXPECT_EQ(laid_out.chunks()[c].first_path, one_by_one.chunks()[c].first_path) << c;
    }
    EXPECT_EQ(laid_out.non_ascii(), one_by_one.non_ascii());
    EXPECT_EQ(laid_out.folds_to_ascii(), one_by_one.folds_to_ascii());
    EXPECT_FALSE(laid_out.folds_to_ascii().empty());
}

}  // namespace
}  // namespace sorvane
