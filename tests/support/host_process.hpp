#pragma once

#include <sys/types.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "base/json.hpp"

namespace sorvane::testing {

// The test's own environment with `overrides` ("NAME=value" replaces or adds NAME; "NAME" alone
// unsets it).
std::vector<std::string> merged_environment(const std::vector<std::string>& overrides);

// build/sorvane-core started as a child with its own environment, spoken to line by line.
class HostProcess {
  public:
    // `environment` entries "NAME=value" replace or add to the test's own environment.
    explicit HostProcess(const std::vector<std::string>& environment = {});
    ~HostProcess();
    HostProcess(const HostProcess&) = delete;
    HostProcess& operator=(const HostProcess&) = delete;

    void send_line(const std::string& line);
    void send(const Json& id, const std::string& command, const Json& args = Json::object());
    // Reads answers until the one with this id arrives; earlier ones are kept for later calls.
    Json answer(const Json& id);
    // One request, waiting for its answer.
    Json call(const std::string& command, const Json& args = Json::object());
    Json next_line();
    // Closes standard input and returns the lines written after that, and the exit status.
    std::vector<Json> close_and_drain(int* exit_status);
    pid_t pid() const { return pid_; }

  private:
    pid_t pid_ = -1;
    FILE* to_host_ = nullptr;
    FILE* from_host_ = nullptr;
    std::vector<Json> pending_;
    int next_id_ = 1000000;
};

}  // namespace sorvane::testing
