#include "child_process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <system_error>
#include <thread>

extern char** environ;

namespace sorvane::platform {
namespace {

std::string system_text(int error) {
    return std::generic_category().message(error);
}

void close_fd(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
}

// Pipe ends are created close-on-exec, so a child started meanwhile on another thread never holds
// one open (which would keep our child's input from ever reaching its end).
struct PipePair {
    int read = -1;
    int write = -1;
    ~PipePair() {
        close_fd(read);
        close_fd(write);
    }
};

bool unset_in_child(const char* entry, const std::vector<std::string>& names) {
    for (const auto& name : names) {
        if (std::string_view(entry).starts_with(name) && entry[name.size()] == '=') return true;
    }
    return false;
}

std::vector<char*> child_environment(const std::vector<std::string>& unset) {
    std::vector<char*> entries;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry)
        if (!unset_in_child(*entry, unset)) entries.push_back(*entry);
    entries.push_back(nullptr);
    return entries;
}

class FileActions {
  public:
    FileActions() { posix_spawn_file_actions_init(&actions_); }
    ~FileActions() { posix_spawn_file_actions_destroy(&actions_); }
    FileActions(const FileActions&) = delete;
    FileActions& operator=(const FileActions&) = delete;
    posix_spawn_file_actions_t* get() { return &actions_; }

    // Connects the child's `target` stream to /dev/null or to its end of a new pipe; `ours` gets
    // the other end. Returns an errno value, 0 on success.
    int connect(int target, Stream stream, PipePair& pipe_pair, int& ours) {
        if (stream == Stream::Null)
            return posix_spawn_file_actions_addopen(&actions_, target, "/dev/null",
                                                    target == 0 ? O_RDONLY : O_WRONLY, 0);
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) != 0) return errno;
        pipe_pair.read = ends[0];
        pipe_pair.write = ends[1];
        const bool child_reads = target == 0;
        ours = child_reads ? pipe_pair.write : pipe_pair.read;
        return posix_spawn_file_actions_adddup2(
            &actions_, child_reads ? pipe_pair.read : pipe_pair.write, target);
    }

  private:
    posix_spawn_file_actions_t actions_;
};

}  // namespace

Result<Child> start_child(const std::string& program, const std::vector<std::string>& arguments,
                          const ChildPlan& plan) {
    FileActions actions;
    PipePair pipes[3];
    Child child;
    int* ours[3] = {&child.input, &child.output, &child.error};
    const Stream streams[3] = {plan.input, plan.output, plan.error};
    for (int target = 0; target < 3; ++target) {
        if (int error = actions.connect(target, streams[target], pipes[target], *ours[target]))
            return fail(system_text(error));
    }

    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp = child_environment(plan.unset_environment);

    if (int error = posix_spawnp(&child.pid, program.c_str(), actions.get(), nullptr, argv.data(),
                                 envp.data()))
        return fail(system_text(error));

    // Keep our ends; the child's ends close with the pipe pairs.
    for (int target = 0; target < 3; ++target) {
        if (pipes[target].read == *ours[target]) pipes[target].read = -1;
        if (pipes[target].write == *ours[target]) pipes[target].write = -1;
    }
    return child;
}

void close_pipes(Child& child) {
    close_fd(child.input);
    close_fd(child.output);
    close_fd(child.error);
}

int wait_for_exit(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return status;
}

void reap_in_background(pid_t pid) {
    try {
        std::thread([pid] { wait_for_exit(pid); }).detach();
    } catch (const std::system_error&) {
        // No thread to spare: the child stays a zombie until the process ends, which is harmless.
    }
}

bool write_all(int fd, std::string_view data) {
    // A write to a pipe whose reader is gone raises SIGPIPE, which would end the whole process.
    // Block it on this thread for the write, and take back a signal the write itself raised.
    sigset_t pipe_signal, old_mask, pending;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_signal, &old_mask);
    sigpending(&pending);
    const bool already_pending = sigismember(&pending, SIGPIPE) == 1;

    bool written = true;
    while (!data.empty()) {
        const ssize_t count = write(fd, data.data(), data.size());
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) {
            if (count == 0) errno = EIO;
            written = false;
            break;
        }
        data.remove_prefix(static_cast<std::size_t>(count));
    }
    const int write_error = errno;  // callers report it; the clean-up below must not change it

    if (!written && errno == EPIPE && !already_pending) {
        const timespec no_wait{0, 0};
        while (sigtimedwait(&pipe_signal, nullptr, &no_wait) < 0 && errno == EINTR) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &old_mask, nullptr);
    errno = write_error;
    return written;
}

}  // namespace sorvane::platform
