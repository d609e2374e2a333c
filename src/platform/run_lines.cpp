/*
 * Runs a child program to its end and turns what it wrote into a list of strings. Both public
 * runners go through run_to_end, which starts the child, drains its two pipes, closes them and
 * only then waits for the exit status. A failed start, or a non-zero exit with text on standard
 * error, comes back as a failure; otherwise the output is cut at line feeds or at NUL bytes.
 */
#include "run_lines.hpp"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "base/unicode.hpp"
#include "child_process.hpp"

namespace sorvane::platform {
namespace {

// Reads the child's output and error streams together until both end, so a child that fills one
// pipe while we wait on the other never stalls.
void read_both(Child& child, std::string& output, std::string& error) {
    pollfd streams[2] = {{child.output, POLLIN, 0}, {child.error, POLLIN, 0}};
    std::string* sinks[2] = {&output, &error};
    char buffer[65536];
    int open_streams = 2;
    while (open_streams > 0) {
        if (poll(streams, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (streams[i].fd < 0 || streams[i].revents == 0) continue;
            // poll reports a hang-up though only POLLIN is asked for, so a closed pipe gets here
            // too and read returns 0 for its end.
            const ssize_t count = read(streams[i].fd, buffer, sizeof buffer);
            if (count < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            if (count <= 0) {
                // Only this local copy changes; `child` keeps the descriptor for close_pipes.
                streams[i].fd = -1;  // poll skips negative descriptors
                --open_streams;
                continue;
            }
            sinks[i]->append(buffer, static_cast<std::size_t>(count));
        }
    }
}

// WEXITSTATUS means something only after WIFEXITED; a child killed by a signal is not clean.
bool exited_cleanly(int status) {
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

std::vector<std::string> split_output_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));  // a last line without a line feed, not empty
            break;
        }
        std::size_t line_end = end;
        // The test against `start` keeps an empty line from looking at the byte before it:
        // "a\r\n\nb" gives "a", "" and "b".
        if (line_end > start && text[line_end - 1] == '\r') --line_end;
        lines.push_back(text.substr(start, line_end - start));
        start = end + 1;
    }
    return lines;
}

namespace {

struct Finished {
    std::string output;
    std::string error;
    int status = 0;
};

Result<Finished> run_to_end(const std::string& program, const std::vector<std::string>& arguments,
                            const std::vector<std::string>& unset_environment) {
    ChildPlan plan;
    plan.input = Stream::Null;
    plan.output = Stream::Pipe;
    plan.error = Stream::Pipe;
    plan.unset_environment = unset_environment;
    auto started = start_child(program, arguments, plan);
    if (!started) return fail(started.error());
    Child child = *started;

    Finished finished;
    // Draining comes before waiting: a child blocked on a full pipe never exits, so waiting first
    // could hang both.
    read_both(child, finished.output, finished.error);
    close_pipes(child);
    finished.status = wait_for_exit(child.pid);
    // A non-zero exit that left standard error empty is no failure here: the output is returned as
    // usual.
    if (!exited_cleanly(finished.status) && !finished.error.empty())
        return fail(std::string(trim_white_space(to_valid_utf8(finished.error))));
    return finished;
}

}  // namespace

Result<std::vector<std::string>> run_lines(const std::string& program,
                                           const std::vector<std::string>& arguments,
                                           const std::vector<std::string>& unset_environment) {
    auto finished = run_to_end(program, arguments, unset_environment);
    if (!finished) return Failure{finished.error()};
    return split_output_lines(to_valid_utf8(finished->output));
}

Result<std::vector<std::string>> run_records(const std::string& program,
                                             const std::vector<std::string>& arguments,
                                             const std::vector<std::string>& unset_environment) {
    auto finished = run_to_end(program, arguments, unset_environment);
    if (!finished) return Failure{finished.error()};
    std::vector<std::string> records;
    // The bytes skip to_valid_utf8, since a changed file name would no longer name its file.
    const std::string& output = finished->output;
    std::size_t start = 0;
    while (start < output.size()) {
        std::size_t end = output.find('\0', start);
        // A last record without its NUL runs to the end; `start` then becomes size + 1, which ends
        // the loop.
        if (end == std::string::npos) end = output.size();
        if (end > start) records.push_back(output.substr(start, end - start));
        start = end + 1;
    }
    return records;
}

}  // namespace sorvane::platform
