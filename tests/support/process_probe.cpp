/*
 * Runs a copy of sleep as a child that can be recognised by its path, and steers it through start,
 * death and reaping. The constructor copies and spawns; wait_until_running then polls /proc until
 * the child shows the copied program. Ending and reaping are separate steps, so a test can look at
 * the zombie in between.
 */
#include "process_probe.hpp"

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "fixture.hpp"

extern char** environ;

namespace sorvane::testing {

std::int64_t wall_clock_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void copy_program(const std::string& program, const std::string& path) {
    make_folders(std::filesystem::path(path).parent_path().string());
    std::filesystem::copy_file(program, path, std::filesystem::copy_options::overwrite_existing);
    chmod(path.c_str(), 0755);
}

ProcessProbe::ProcessProbe(const std::string& path, const char* seconds) : path_(path) {
    copy_program("/bin/sleep", path_);
    char* argv[] = {path_.data(), const_cast<char*>(seconds), nullptr};
    started_ms_ = wall_clock_ms();
    if (posix_spawn(&pid_, path_.c_str(), nullptr, nullptr, argv, environ) != 0)
        throw std::runtime_error("cannot start " + path_);
}

ProcessProbe::~ProcessProbe() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

void ProcessProbe::wait_until_running() const {
    const std::string link = "/proc/" + std::to_string(pid_) + "/exe";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        std::error_code error;
        // The link holds the resolved path, so path_ must be absolute and free of symlinks to
        // match. A failed read gives an empty path and leads to another try.
        if (std::filesystem::read_symlink(link, error) == path_) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    throw std::runtime_error(path_ + " did not start");
}

void ProcessProbe::wait_until_ended_unreaped() {
    kill(pid_, SIGKILL);
    siginfo_t info{};
    // WNOWAIT leaves the zombie in place, so its pid is not reused until reap() or the destructor
    // collects it.
    waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOWAIT);
}

void ProcessProbe::reap() {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    // Makes the destructor skip a pid that the system may have given to another process.
    pid_ = -1;
}

}  // namespace sorvane::testing
