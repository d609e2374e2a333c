#pragma once

#include <string>
#include <vector>

namespace sorvane::testing {

struct CommandRun {
    int status = -1;  // the exit status, or -1 when the program did not exit normally
    std::string out;
    std::string err;
};

// Runs `argv` to its end with the test's environment changed by `environment` ("NAME=value";
// "NAME" alone unsets it); standard input is empty, both outputs are kept.
CommandRun run_program(const std::vector<std::string>& argv,
                       const std::vector<std::string>& environment = {});

}  // namespace sorvane::testing
