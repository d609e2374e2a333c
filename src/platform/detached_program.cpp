/*
 * Launches a program and leaves it to run on its own. SpawnSetup holds the file actions and
 * attributes that posix_spawnp applies in the child; start_detached builds the argument list,
 * spawns with them and passes the pid on for reaping. The setup must stay alive until the spawn
 * call returns, and its destructor then releases both structures.
 */
#include "detached_program.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <system_error>

#include "child_process.hpp"

namespace sorvane::platform {
namespace {

// Launch attributes that give the child a clean start: its own session, the default signal mask,
// and SIGPIPE back at its default should the app ignore it.
class SpawnSetup {
  public:
    SpawnSetup() {
        posix_spawn_file_actions_init(&actions_);
        posix_spawn_file_actions_addopen(&actions_, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions_, 2, "/dev/null", O_WRONLY, 0);
        posix_spawnattr_init(&attributes_);
        sigset_t none, defaults;
        sigemptyset(&none);
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGPIPE);
        posix_spawnattr_setsigmask(&attributes_, &none);
        posix_spawnattr_setsigdefault(&attributes_, &defaults);
        // The mask and the default set count only when their flags are given; without them the
        // child would inherit this thread's blocked signals and an ignored SIGPIPE.
        posix_spawnattr_setflags(
            &attributes_, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }
    ~SpawnSetup() {
        posix_spawnattr_destroy(&attributes_);
        posix_spawn_file_actions_destroy(&actions_);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    const posix_spawn_file_actions_t* actions() const { return &actions_; }
    const posix_spawnattr_t* attributes() const { return &attributes_; }

  private:
    posix_spawn_file_actions_t actions_;
    posix_spawnattr_t attributes_;
};

}  // namespace

std::optional<Failure> start_detached(const std::string& program,
                                      const std::vector<std::string>& arguments) {
    SpawnSetup setup;
    // posix_spawnp wants pointers to mutable characters, so the arguments are copied here. argv
    // points into these strings, so `words` must not change once argv is being filled.
    std::vector<std::string> words;
    words.reserve(arguments.size() + 1);
    words.push_back(program);
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t child = -1;
    int error = posix_spawnp(&child, program.c_str(), setup.actions(), setup.attributes(),
                             argv.data(), environ);
    // posix_spawnp returns the error number itself, so errno is not consulted.
    if (error != 0) return fail(std::generic_category().message(error));
    reap_in_background(child);
    return std::nullopt;
}

}  // namespace sorvane::platform
