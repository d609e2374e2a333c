/*
 * Runs the core host as a child process and talks to it in JSON, one value a line, over two pipes.
 * call sends a request under a fresh id and reads until that id comes back; lines with other ids
 * wait in pending_, so answers may come in any order. After close_and_drain no more requests can
 * be sent.
 */
#include "host_process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

extern char** environ;

namespace sorvane::testing {

// Names are compared whole, up to the equals sign: overriding PATH=/x drops the inherited PATH
// entry but keeps PATH_EXTRA.
std::vector<std::string> merged_environment(const std::vector<std::string>& overrides) {
    std::vector<std::string> merged;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        std::string text = *entry;
        std::string name = text.substr(0, text.find('='));
        bool replaced = false;
        for (const auto& o : overrides)
            if (o.substr(0, o.find('=')) == name) replaced = true;
        if (!replaced) merged.push_back(text);
    }
    for (const auto& o : overrides)
        if (o.find('=') != std::string::npos) merged.push_back(o);  // "NAME" alone unsets NAME
    return merged;
}

HostProcess::HostProcess(const std::vector<std::string>& environment) {
    int in_pipe[2], out_pipe[2];
    // Close-on-exec keeps the original pipe ends out of the child; the copies made by dup2 on 0
    // and 1 stay open.
    if (pipe2(in_pipe, O_CLOEXEC) != 0 || pipe2(out_pipe, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in_pipe[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
    std::vector<std::string> env = merged_environment(environment);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    char* argv[] = {const_cast<char*>(SORVANE_CORE_HOST), nullptr};
    if (posix_spawn(&pid_, SORVANE_CORE_HOST, &actions, nullptr, argv, envp.data()) != 0)
        throw std::runtime_error("cannot start the core host");
    posix_spawn_file_actions_destroy(&actions);
    // The child's ends are closed here. If this process kept the write end of the output pipe,
    // next_line would never see its end.
    close(in_pipe[0]);
    close(out_pipe[1]);
    to_host_ = fdopen(in_pipe[1], "w");
    from_host_ = fdopen(out_pipe[0], "r");
}

HostProcess::~HostProcess() {
    if (to_host_ != nullptr) fclose(to_host_);
    if (from_host_ != nullptr) fclose(from_host_);
    // close_and_drain sets pid_ to -1 after reaping the child, so a number the system may have
    // reused is not killed.
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

void HostProcess::send_line(const std::string& line) {
    std::fputs(line.c_str(), to_host_);
    std::fputc('\n', to_host_);
    // Without the flush the request could stay in the buffer while the caller waits for its
    // answer.
    std::fflush(to_host_);
}

void HostProcess::send(const Json& id, const std::string& command, const Json& args) {
    Json request = {{"id", id}, {"cmd", command}, {"args", args}};
    send_line(request.dump());
}

Json HostProcess::next_line() {
    std::string line;
    int c;
    while ((c = std::fgetc(from_host_)) != EOF && c != '\n') line.push_back(static_cast<char>(c));
    // A last line without a newline is still parsed.
    if (c == EOF && line.empty()) throw std::runtime_error("the core host closed its output");
    return Json::parse(line);
}

Json HostProcess::answer(const Json& id) {
    // An earlier wait for another id may already have read this answer.
    for (auto it = pending_.begin(); it != pending_.end(); ++it) {
        if ((*it)["id"] == id) {
            Json found = *it;
            pending_.erase(it);
            return found;
        }
    }
    for (;;) {
        Json line = next_line();
        if (line["id"] == id) return line;
        pending_.push_back(line);
    }
}

Json HostProcess::call(const std::string& command, const Json& args) {
    const int id = next_id_++;
    send(id, command, args);
    return answer(id);
}

// Lines set aside earlier come first. The exit status is the raw value from waitpid: exit code 3
// arrives as 768, so callers need WEXITSTATUS.
std::vector<Json> HostProcess::close_and_drain(int* exit_status) {
    fclose(to_host_);
    to_host_ = nullptr;
    std::vector<Json> lines = std::move(pending_);
    pending_.clear();
    for (;;) {
        try {
            lines.push_back(next_line());
        } catch (const std::runtime_error&) {
            break;
        }
    }
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    if (exit_status != nullptr) *exit_status = status;
    return lines;
}

}  // namespace sorvane::testing
