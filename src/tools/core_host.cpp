// The core host: the app's command table driven over standard input and output, one JSON request
// per line in, one answer per line out, for tests, benchmarks and scripts; and `find`, one search
// from the command line.

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>

#include "base/json.hpp"
#include "base/secure_zero.hpp"
#include "find_command.hpp"
#include "lib/about_arguments.hpp"
#include "lib/bridge.hpp"
#include "lib/request.hpp"
#include "platform/line_reader.hpp"

namespace {

using sorvane::Json;

// The longest request line taken: far more than any real request (a clean-up of ten thousand
// copies is about 3 MB), little enough that a hostile line cannot run the host out of memory.
constexpr std::size_t REQUEST_LINE_MAX = std::size_t{16} << 20;

constexpr const char* HELP =
    "Usage: sorvane-core [--help | --version]\n"
    "       sorvane-core find [OPTION]... WORD...\n"
    "\n"
    "Sorvane's commands without a window. Reads one JSON request per line on standard input,\n"
    "  {\"id\": 1, \"cmd\": \"status\", \"args\": {}}\n"
    "and writes one answer per line on standard output, in the order the answers complete:\n"
    "  {\"id\": 1, \"ok\": VALUE}   or   {\"id\": 1, \"err\": \"a sentence for the user\"}\n"
    "\"id\" is a number, a string or null; a line may hold at most 16 MiB.\n"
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

// Puts answers on standard output and counts the requests still running. Answers may complete on
// different threads, so one mutex guards both the output and the count. Callbacks keep a reference
// to the writer, which therefore has to outlive them.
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
        // The replace handler swaps invalid UTF-8 for a replacement character where dump would
        // otherwise throw. The text is made before the lock is taken, so a large answer does not
        // hold up the others.
        std::string text = line.dump(-1, ' ', false, Json::error_handler_t::replace);
        std::lock_guard guard(lock_);
        // Text, newline and flush stay under one lock: two answers cannot mix within a line, and a
        // program reading through a pipe gets each answer at once.
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    }

    void started() {
        std::lock_guard guard(lock_);
        ++in_flight_;
    }

    // Each call must pair with an earlier started(), as the count is unsigned and would wrap below
    // zero. Notifying under the lock keeps wait_for_all from returning before the notification is
    // made.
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
    auto request = sorvane::decode_request(line);
    sorvane::secure_wipe(line);
    if (!request) {
        // A line that cannot be decoded has no id to repeat, so the answer carries null. It is
        // written on the spot and needs no counting.
        writer.write(nullptr, sorvane::Failure{request.error()});
        return;
    }
    // Counted before dispatch, because the answer may arrive before dispatch returns.
    writer.started();
    sorvane::dispatch(request->command, std::move(request->args),
                      [&writer, id = std::move(request->id)](sorvane::Result<Json> answer) {
                          // The answer is written before the request is counted as finished; the
                          // other way round, main could stop waiting and exit with the answer
                          // unwritten.
                          writer.write(id, std::move(answer));
                          writer.finished();
                      });
}

std::string too_long_text() {
    return "the request line is longer than " + std::to_string(REQUEST_LINE_MAX >> 20) +
           " MiB, so it was not read";
}

}  // namespace

int main(int argc, char** argv) {
    // Checked before about_answer so that "find --help" reaches the search command's own help. The
    // shifted arguments make "find" its argv[0].
    if (argc > 1 && std::string_view(argv[1]) == "find")
        return sorvane::run_find(argc - 1, argv + 1);
    if (auto answer = sorvane::about_answer(argc, argv, HELP)) {
        std::fputs(answer->c_str(), stdout);
        return 0;
    }
    AnswerWriter writer;
    sorvane::platform::LineReader input(/*fd=*/0);
    std::string line;
    for (;;) {
        const auto outcome = input.read_line(line, REQUEST_LINE_MAX);
        // An overlong line costs only itself: it is answered with a null id and reading goes on.
        if (outcome == sorvane::platform::LineReader::Outcome::TooLong) {
            writer.write(nullptr, sorvane::fail(too_long_text()));
            continue;
        }
        if (outcome != sorvane::platform::LineReader::Outcome::Line) break;
        // A line of white space alone gets no answer, not even an error.
        if (line.find_first_not_of(" \t\r\n") == std::string::npos) continue;
        handle_line(line, writer);
    }
    writer.wait_for_all();
    return 0;
}
