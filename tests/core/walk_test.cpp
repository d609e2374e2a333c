#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <set>

#include "sources/files/home_walk.hpp"
#include "sources/files/walk_registry.hpp"
#include "sources/files/walker.hpp"
#include "support/environment.hpp"
#include "support/fixture.hpp"

namespace sorvane {
namespace {

using testing::TempDir;

std::set<std::string> walk_all(const std::string& root, WalkLimits limits = {}) {
    FolderWalk walk;
    run_walker(root, walk, limits);
    EXPECT_TRUE(walk.complete);
    std::set<std::string> paths;
    for (std::size_t i = 0; i < walk.paths.size(); ++i) paths.insert(std::string(walk.paths.at(i)));
    return paths;
}

TEST(Walker, ListsEverythingButSkippedNamesAndNeverEntersLinks) {
    TempDir dir;
    dir.file("docs/report.txt");
    dir.file(".git/config");
    dir.file("node_modules/pkg/index.js");
    dir.file(".env");
    dir.file("AppData/Local/cache.bin");
    dir.file("appdata/kept.txt");
    dir.file("System Volume Information/x");
    dir.file("$RECYCLE.BIN/y");
    dir.file("a/.hidden/inside.txt");
    dir.link("loop", dir.path());         // a link to its own parent does not loop
    dir.link("docs-link", dir / "docs");  // listed, not entered
    dir.file("docs/\xff\xfename.txt");    // not valid UTF-8

    const std::set<std::string> expected = {
        dir / "docs",      dir / "docs/report.txt",
        dir / "appdata",   dir / "appdata/kept.txt",
        dir / "a",         dir / "loop",
        dir / "docs-link", dir / "docs/\xff\xfename.txt",  // its exact bytes
    };
    EXPECT_EQ(walk_all(dir.path()), expected);
    // A trailing separator on the root does not double the separator in paths.
    EXPECT_EQ(walk_all(dir.path() + "/"), expected);
}

TEST(Walker, AddsWholeFoldersInBatchesAndStopsPastTheCap) {
    TempDir dir;
    for (int i = 0; i < 10; ++i) dir.file("f" + std::to_string(i) + "/a/b.txt");
    // The root's ten entries form the first addition, which passes the cap of six: the walk
    // ends complete there, with the folder's entries whole.
    EXPECT_EQ(walk_all(dir.path(), {4, 6}).size(), 10u);
    EXPECT_EQ(walk_all(dir.path(), {4, 1'000}).size(), 30u);
}

TEST(Walker, StoppedWalkEndsAtItsNextAdditionWithoutCompleting) {
    TempDir dir;
    for (int i = 0; i < 8; ++i) dir.file("f" + std::to_string(i));
    FolderWalk walk;
    walk.stop = true;
    run_walker(dir.path(), walk, {4, 1'000});
    EXPECT_FALSE(walk.complete);
    EXPECT_EQ(walk.paths.size(), 0u);
}

TEST(Walker, MissingRootCompletesEmpty) {
    TempDir dir;
    EXPECT_TRUE(walk_all(dir / "gone").empty());
    EXPECT_TRUE(walk_all(dir.file("plain.txt")).empty());
}

TEST(Walker, MountPointsAreListedButNotEntered) {
    TempDir dir;
    dir.folder("mnt");
    if (mount("sorvane-test", (dir / "mnt").c_str(), "tmpfs", 0, "size=1m") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here (needs root): " << strerror(errno);
    testing::write_file(dir / "mnt/inside.txt", "x");
    dir.file("kept/inside.txt");
    auto paths = walk_all(dir.path());
    umount((dir / "mnt").c_str());
    EXPECT_TRUE(paths.contains(dir / "mnt"));
    EXPECT_FALSE(paths.contains(dir / "mnt/inside.txt"));
    EXPECT_TRUE(paths.contains(dir / "kept/inside.txt"));
}

// Lists `root` as an unprivileged user in a child process, since root reads every folder.
std::set<std::string> walk_as_nobody(const std::string& root) {
    int out[2];
    if (pipe(out) != 0) return {};
    pid_t child = fork();
    if (child == 0) {
        close(out[0]);
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
        FolderWalk walk;
        run_walker(root, walk);
        for (std::size_t i = 0; i < walk.paths.size(); ++i) {
            std::string line = std::string(walk.paths.at(i)) + "\n";
            if (write(out[1], line.data(), line.size()) < 0) _exit(4);
        }
        _exit(walk.complete ? 0 : 5);
    }
    close(out[1]);
    std::string text;
    char buffer[4096];
    ssize_t n;
    while ((n = read(out[0], buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<size_t>(n));
    close(out[0]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
    std::set<std::string> paths;
    for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos;
         start = end + 1)
        paths.insert(text.substr(start, end - start));
    return paths;
}

TEST(Walker, FoldersThatCannotBeListedAreSkippedSilently) {
    TempDir dir;
    dir.file("open/a.txt");
    dir.file("closed/secret.txt");
    chmod(dir.path().c_str(), 0755);
    chmod((dir / "open").c_str(), 0755);
    chmod((dir / "open/a.txt").c_str(), 0644);
    chmod((dir / "closed").c_str(), 0700);
    std::set<std::string> paths;
    if (geteuid() == 0) {
        paths = walk_as_nobody(dir.path());
    } else {
        chmod((dir / "closed").c_str(), 0000);
        paths = walk_all(dir.path());
    }
    EXPECT_EQ(paths, (std::set<std::string>{dir / "open", dir / "open/a.txt", dir / "closed"}));
}

// The lowest descriptor number free now: with the limit set one above it, exactly one more
// descriptor can be opened.
int lowest_free_descriptor() {
    const int fd = dup(0);
    close(fd);
    return fd;
}

TEST(Walker, AWalkThatCouldNotOpenAFolderIsNeverComplete) {
    TempDir dir;
    dir.file("top.txt");
    dir.file("sub/inner.txt");
    // With descriptors to spare the tree is listed whole. This first walk also lets the
    // sanitizers' runtime check the walker's types while it can still open the pipe it checks
    // memory with: under the tight limit below it could not, and would report a false fault.
    EXPECT_EQ(walk_all(dir.path()).size(), 3u);
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &before), 0);
    FolderWalk walk;
    {
        rlimit tight = before;
        tight.rlim_cur = static_cast<rlim_t>(lowest_free_descriptor()) + 1;  // the root, no more
        ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);
        run_walker(dir.path(), walk);
        ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &before), 0);
    }
    EXPECT_FALSE(walk.complete);
    EXPECT_TRUE(walk.dropped);
    std::set<std::string> listed;
    for (std::size_t i = 0; i < walk.paths.size(); ++i)
        listed.insert(std::string(walk.paths.at(i)));
    EXPECT_EQ(listed, (std::set<std::string>{dir / "top.txt", dir / "sub"}));
}

// The command line's `find` waits for the home folder's listing; a listing that ended without a
// folder it could not open has ended too, and must not keep it waiting.
TEST(Walker, WaitingForTheHomeListingEndsWhenItDroppedAFolder) {
#if defined(__SANITIZE_ADDRESS__)
    // The home listing runs on a detached thread, and the thread may end while the limit below
    // is still low. The sanitizers' runtime checks the virtual call that ends a thread by reading
    // the vtable through a pipe, which it cannot make then, and reports a false fault. The plain
    // build runs this test; the walk that drops a folder runs under the sanitizers above.
    GTEST_SKIP() << "the sanitizers need descriptors to check a thread that ends";
#endif
    TempDir home;
    home.file("top.txt");
    home.file("sub/inner.txt");
    testing::ScopedEnvironment env("HOME", home.path());
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &before), 0);
    {
        rlimit tight = before;
        tight.rlim_cur = static_cast<rlim_t>(lowest_free_descriptor()) + 1;  // the root, no more
        ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);
        wait_for_home_walk();  // before the fix, this never returned
        ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &before), 0);
    }
}

TEST(WalkRegistry, KeysCompareAsPaths) {
    EXPECT_EQ(walk_key("/home/me/"), walk_key("/home/me"));
    EXPECT_EQ(walk_key("/home//me"), walk_key("/home/me"));
    EXPECT_EQ(walk_key("/"), walk_key("//"));
    EXPECT_NE(walk_key("/home/Me"), walk_key("/home/me"));
    EXPECT_NE(walk_key("home/me"), walk_key("/home/me"));
    EXPECT_NE(walk_key("/home/me/a"), walk_key("/home/me"));
    for (const char* spelling : {"/usr/.", "/usr/./.", "/./usr//./", "/usr/./././././"})
        EXPECT_EQ(walk_key(spelling), walk_key("/usr")) << spelling;
    EXPECT_EQ(walk_key("/."), walk_key("/"));
    EXPECT_EQ(walk_key("./"), walk_key("."));
    EXPECT_NE(walk_key("/usr/.."), walk_key("/usr"));  // ".." is the file system's to resolve
}

TEST(WalkRegistry, EverySpellingOfOneFolderSharesOneWalk) {
    TempDir dir;
    dir.file("place/sub/one.txt");
    const std::string place = dir / "place";
    const std::string link = dir.link("link", place);
    WalkHandle first = walk_for(place);
    for (const std::string& spelling :
         {place + "/.", place + "/./.", place + "/./", place + "/sub/..", link, link + "/."})
        EXPECT_EQ(walk_for(spelling), first) << spelling;
    for (int i = 0; i < 2000 && !walk_progress(place).second; ++i) usleep(1000);
    // Progress answers under every spelling a search used, and the paths keep the first one.
    EXPECT_EQ(walk_progress(place + "/sub/.."), std::make_pair(std::size_t{2}, true));
    EXPECT_EQ(walk_progress(link), std::make_pair(std::size_t{2}, true));
    {
        std::lock_guard guard(first->lock);
        ASSERT_EQ(first->paths.size(), 2u);
        EXPECT_EQ(std::string(first->paths.at(0)), place + "/sub");
    }
    EXPECT_NE(walk_for(dir / "place/sub"), first);
    forget_walks();
}

TEST(WalkRegistry, ProgressForgetAndANewWalk) {
    TempDir dir;
    dir.file("one.txt");
    EXPECT_EQ(walk_progress(dir.path()), std::make_pair(std::size_t{0}, false));
    WalkHandle first = walk_for(dir.path());
    EXPECT_EQ(walk_for(dir.path() + "//"), first);
    for (int i = 0; i < 2000 && !walk_progress(dir.path()).second; ++i) usleep(1000);
    EXPECT_EQ(walk_progress(dir.path() + "/"), std::make_pair(std::size_t{1}, true));

    forget_walks();
    EXPECT_EQ(walk_progress(dir.path()), std::make_pair(std::size_t{0}, false));
    {
        std::lock_guard guard(first->lock);
        EXPECT_TRUE(first->stop);
        EXPECT_EQ(first->paths.size(), 0u);
    }
    EXPECT_NE(walk_for(dir.path()), first);
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// The process's address space in bytes, from the kernel's own count.
std::size_t address_space_bytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmSize:")) return std::stoul(line.substr(7)) * 1024;
    return 0;
}
#endif

// A walk that runs out of memory ends, keeps what it stored and says so; the process goes on. The
// walk runs in a child process whose address space is capped a little above what it uses.
TEST(Walker, RunningOutOfMemoryEndsTheWalkNotTheProcess) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's shadow memory does not fit under an address-space limit";
#else
    TempDir dir;
    const std::string long_name(200, 'n');
    for (int i = 0; i < 12000; ++i) testing::write_file(dir / (std::to_string(i) + long_name), "");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        FolderWalk walk;
        const rlimit cap{address_space_bytes() + (6u << 20), RLIM_INFINITY};
        if (setrlimit(RLIMIT_AS, &cap) != 0) _exit(3);
        run_walker_guarded(dir.path(), walk);
        std::lock_guard guard(walk.lock);
        if (!walk.out_of_memory) _exit(4);
        if (!walk.complete || walk.paths.empty()) _exit(5);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the walk ended the process (signal "
                                   << (WIFSIGNALED(status) ? WTERMSIG(status) : 0) << ")";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "3: no limit, 4: memory never ran out, 5: nothing kept";
#endif
}

}  // namespace
}  // namespace sorvane
