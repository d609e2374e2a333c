/*
 * Compares the process list with real child processes whose pid, path and start time the test
 * knows. A probe runs a program from a temporary folder, the test waits until it is running, and
 * `listed` then looks its pid up in a new list. Later tests cover deleted programs, ended
 * processes, the order of the list and the names of accounts.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "platform/process_list.hpp"
#include "support/fixture.hpp"
#include "support/process_probe.hpp"

namespace sorvane {
namespace {

using platform::ProcessInfo;
using testing::ProcessProbe;
using testing::TempDir;

// Lists the processes anew on each call, so a call before and one after an event show what it
// changed. A pid that is not in the list gives nullopt.
std::optional<ProcessInfo> listed(pid_t pid) {
    for (auto& process : platform::list_processes())
        if (process.pid == static_cast<std::uint32_t>(pid)) return process;
    return std::nullopt;
}

TEST(ProcessList, RealProgramsWithTheirNamesPathsOwnersAndStartTimes) {
    TempDir dir;
    // In the third name the letters up to "c" take 14 bytes, so a cut at 15 keeps only half of the
    // two-byte "ø" after it.
    const std::string names[] = {
        "sv-short",
        "sorvane-probe-with-a-long-name",  // longer than the kernel's 15 bytes
        "prøbe-üñïcødé-名前",              // non-ASCII, cut by the kernel inside "ø"
        "sv-nl\nback\\slash",              // escaped by the kernel in /proc/PID/status
        "sv-(paren) x",                    // parentheses and a space in /proc/PID/stat
    };
    std::vector<std::unique_ptr<ProcessProbe>> probes;
    for (const auto& name : names)
        probes.push_back(std::make_unique<ProcessProbe>(dir / ("bin dir/" + name)));
    // Waiting starts only after the last probe has been launched, and the vector keeps them all
    // running through the checks below.
    for (const auto& probe : probes) probe->wait_until_running();

    for (std::size_t i = 0; i < probes.size(); ++i) {
        SCOPED_TRACE(names[i]);
        auto process = listed(probes[i]->pid());
        ASSERT_TRUE(process.has_value());
        EXPECT_EQ(process->name, names[i]);
        EXPECT_EQ(process->exe, probes[i]->path());
        EXPECT_EQ(process->uid, getuid());
        // The list counts whole seconds and the probe milliseconds, so rounding alone can part
        // them by nearly 1000; the limit of 2000 leaves room for that.
        EXPECT_NEAR(static_cast<double>(process->start_seconds * 1000),
                    static_cast<double>(probes[i]->started_ms()), 2000.0);
    }
}

TEST(ProcessList, ADeletedProgramKeepsItsPathWithoutTheDeletedMark) {
    TempDir dir;
    ProcessProbe probe(dir / "sv-removed-program");
    probe.wait_until_running();
    // The process keeps running after its file is unlinked; Linux then adds " (deleted)" to the
    // target of /proc/PID/exe, which must not reach `exe`.
    std::remove(probe.path().c_str());
    auto process = listed(probe.pid());
    ASSERT_TRUE(process.has_value());
    EXPECT_EQ(process->exe, probe.path());
    EXPECT_EQ(process->name, "sv-removed-program");
}

TEST(ProcessList, EndedProcessesAreAbsentReapedOrNot) {
    TempDir dir;
    ProcessProbe probe(dir / "sv-ending");
    probe.wait_until_running();
    // Seen while running, so its absence later can only come from its end.
    ASSERT_TRUE(listed(probe.pid()).has_value());
    // An ended child that nobody has waited for keeps its pid and its /proc entry as a zombie, and
    // the list must still leave it out.
    probe.wait_until_ended_unreaped();
    EXPECT_FALSE(listed(probe.pid()).has_value());
    pid_t pid = probe.pid();
    probe.reap();
    EXPECT_FALSE(listed(pid).has_value());
}

TEST(ProcessList, TheSystemsOwnProcessesAndAccounts) {
    auto processes = platform::list_processes();
    ASSERT_FALSE(processes.empty());
    // Strictly rising pids prove both the order and that no process is listed twice.
    for (std::size_t i = 1; i < processes.size(); ++i)
        EXPECT_LT(processes[i - 1].pid, processes[i].pid);
    auto self = listed(getpid());
    ASSERT_TRUE(self.has_value());
    EXPECT_EQ(self->exe, std::filesystem::read_symlink("/proc/self/exe").string());

    auto names = platform::user_names({0, getuid()});
    EXPECT_EQ(names.at(0), "root");
}

TEST(ProcessList, AnUnknownAccountHasNoName) {
    // An unknown id reaches every name service the system has, and systemd's keeps a buffer it
    // never frees; ask in a child that ends without the leak check, and report through the status.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto names = platform::user_names({0, 4'000'000'000u});
        // `_exit` skips the exit handlers and buffers the child inherited from the test process;
        // status 0 means root was named and the unknown id was left out of the map.
        _exit(names.count(0) == 1 && names.count(4'000'000'000u) == 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

}  // namespace
}  // namespace sorvane
