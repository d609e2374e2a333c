// The core host: the app's command table driven over standard input and output, one JSON request
// per line in, one answer per line out, for tests, benchmarks and scripts; and `find`, one search
// from the command line.

#include <condition_variable>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <string>
#include <string_view>

#include "base/json.hpp"
#include "base/secure_zero.hpp"
#include "find_command.hpp"
#include "lib/about_arguments.hpp"
#include "lib/bridge.hpp"

namespace {

using sorvane::Json;

constexpr const char* HELP =
    "Usage: sorvane-core [--help | --version]\n"
    "       sorvane-core find [OPTION]... WORD...\n"
    "\n"
    "Sorvane's commands without a window. Reads one JSON request per line on standard input,\n"
    "  {\"id\": 1, \"cmd\": \"status\", \"args\": {}}\n"
    "and writes one answer per line on standard output, in the order the answers complete:\n"
    "  {\"id\": 1, \"ok\": VALUE}   or   {\"id\": 1, \"err\": \"a sentence for the user\"}\n"
    "When standard input ends it writes the answers still running, then exits.\n"
    "\n"
    "  --help     print this help and exit\n"
    "  --version  print the version and exit\n"
    "\n"
    "sorvane-core find WORD... searches as the window does and prints one hit per line:\n"
    "  --source files,history,processes,bin   --limit N   --json   -0\n"
    "(sorvane-core find --help says more).\n"
    "\n"
    "The commands, their arguments and answers: man sorvane-core\n";

class AnswerWriter {
  public:
    void write(const Json& id, sorvane::Result<Json> answer) {
        Json line = Json::object();
        line["id"] = id;
        if (answer.ok()) {
            line["ok"] = std::move(answer).value();  // previews can be megabytes: no copy
        } else {
            line["err"] = answer.error();
        }
        std::string text = line.dump(-1, ' ', false, Json::error_handler_t::replace);
        std::lock_guard guard(lock_);
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    }

    void started() {
        std::lock_guard guard(lock_);
        ++in_flight_;
    }

    void finished() {
        std::lock_guard guard(lock_);
        --in_flight_;
        if (in_flight_ == 0) idle_.notify_all();
    }

    void wait_for_all() {
        std::unique_lock guard(lock_);
        idle_.wait(guard, [this] { return in_flight_ == 0; });
    }

  private:
    std::mutex lock_;
    std::condition_variable idle_;
    std::size_t in_flight_ = 0;
};

void handle_line(std::string& line, AnswerWriter& writer) {
    Json request = Json::parse(line, nullptr, /*allow_exceptions=*/false);
    sorvane::secure_wipe(line);
    if (!request.is_object() || !request.contains("cmd") || !request["cmd"].is_string()) {
        writer.write(nullptr,
                     sorvane::fail("a request must be a JSON object with a string \"cmd\""));
        return;
    }
    Json id = request.contains("id") ? request["id"] : Json(nullptr);
    Json args = request.contains("args") ? std::move(request["args"]) : Json::object();
    std::string name = request["cmd"].get<std::string>();
    writer.started();
    sorvane::dispatch(name, std::move(args), [&writer, id](sorvane::Result<Json> answer) {
        writer.write(id, std::move(answer));
        writer.finished();
    });
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string_view(argv[1]) == "find")
        return sorvane::run_find(argc - 1, argv + 1);
    if (auto answer = sorvane::about_answer(argc, argv, HELP)) {
        std::fputs(answer->c_str(), stdout);
        return 0;
    }
    std::ios::sync_with_stdio(false);
    AnswerWriter writer;
    std::string line;
    while (std::getline(std::cin, line)) {
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        handle_line(line, writer);
    }
    writer.wait_for_all();
    return 0;
}
