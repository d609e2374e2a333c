/*
 * Runs a program to its end and returns its exit status with both outputs. The outputs go to files
 * in a temporary folder instead of pipes, so a program that writes a lot cannot block on a full
 * pipe while this process sits in waitpid.
 */
#include "command_run.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <stdexcept>

#include "fake_program.hpp"
#include "fixture.hpp"
#include "host_process.hpp"

namespace sorvane::testing {

CommandRun run_program(const std::vector<std::string>& argv,
                       const std::vector<std::string>& environment) {
    TempDir outputs;
    const std::string out = outputs / "out", err = outputs / "err";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // The pointers in args and envp point into these strings, so neither vector may change before
    // the spawn.
    std::vector<std::string> words = argv, env = merged_environment(environment);
    std::vector<char*> args, envp;
    for (auto& word : words) args.push_back(word.data());
    args.push_back(nullptr);
    for (auto& entry : env) envp.push_back(entry.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    int error = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) throw std::runtime_error("cannot start " + argv[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // Both files are read here, before outputs is destroyed and removes them.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read_whole_file(out),
            read_whole_file(err)};
}

}  // namespace sorvane::testing
