#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

namespace sorvane::testing {

// A real running program under a name of the test's choosing: a copy of sleep(1) at `path`,
// started with `path` as its command, killed and reaped when the probe goes.
class ProcessProbe {
  public:
    explicit ProcessProbe(const std::string& path, const char* seconds = "120");
    ~ProcessProbe();
    ProcessProbe(const ProcessProbe&) = delete;
    ProcessProbe& operator=(const ProcessProbe&) = delete;

    pid_t pid() const { return pid_; }
    const std::string& path() const { return path_; }
    std::int64_t started_ms() const { return started_ms_; }  // wall clock, just before the start

    // Waits until the program has replaced the test's copy of itself (at most ten seconds).
    void wait_until_running() const;
    // Waits until it has ended without reaping it (a zombie), or reaps it.
    void wait_until_ended_unreaped();
    void reap();

  private:
    std::string path_;
    pid_t pid_ = -1;
    std::int64_t started_ms_ = 0;
};

// Copies an installed program to `path` (folders made), executable.
void copy_program(const std::string& program, const std::string& path);

std::int64_t wall_clock_ms();

}  // namespace sorvane::testing
