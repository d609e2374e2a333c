#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"

namespace sorvane::platform {

// Where one of a child's standard streams goes.
enum class Stream { Null, Pipe };

struct ChildPlan {
    Stream input = Stream::Null;
    Stream output = Stream::Pipe;
    Stream error = Stream::Null;
    // Environment variables the child must not see.
    std::vector<std::string> unset_environment;
};

// A started child and our ends of its piped streams (-1 where the stream is not piped). Our ends
// are close-on-exec, so no other child inherits them.
struct Child {
    pid_t pid = -1;
    int input = -1;
    int output = -1;
    int error = -1;
};

// Starts `program` (looked up on PATH when it holds no "/") with `arguments` passed as they are:
// no shell ever sees them. The failure text is the system's description of why it could not start.
Result<Child> start_child(const std::string& program, const std::vector<std::string>& arguments,
                          const ChildPlan& plan);

// Closes every piped end still open in `child` and sets it to -1.
void close_pipes(Child& child);

// Waits for the child and returns its wait status.
int wait_for_exit(pid_t pid);

// Reaps the child on a detached thread once it exits on its own, so it leaves no zombie and nobody
// waits for it.
void reap_in_background(pid_t pid);

// Writes all of `data` to `fd`; false on any failure, a closed reader included (without the
// SIGPIPE that would end the process).
bool write_all(int fd, std::string_view data);

}  // namespace sorvane::platform
