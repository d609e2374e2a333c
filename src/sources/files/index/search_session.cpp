/*
 * Keeps one PowerShell child alive and puts Windows Search queries to it over pipes, one line out
 * and a run of lines back up to an end mark. A call to start has to come first: it stores the
 * child only after its READY line, and until then a query fails as not available. One lock covers
 * each whole exchange, since replies carry nothing that ties them to their query. A broken
 * exchange drops the child for good, while an exception poisons the session.
 */
#include "search_session.hpp"

#include <signal.h>

#include "base/secure_zero.hpp"
#include "base/unicode.hpp"
#include "windows_search_query.hpp"

namespace sorvane {

// Errors are made terminating so that the catch blocks can report them as FAIL or ERR lines. The
// end mark follows a failed query too, which lets the reader's loop finish.
const std::string_view SEARCH_SCRIPT = R"ps(
$ErrorActionPreference = 'Stop'
try {
  $c = New-Object -ComObject ADODB.Connection
  $c.Open("Provider=Search.CollatorDSO;Extended Properties='Application=Windows';")
  [Console]::Out.WriteLine('READY')
} catch { [Console]::Out.WriteLine('FAIL ' + $_.Exception.Message); exit 1 }
[Console]::Out.Flush()
while ($null -ne ($line = [Console]::In.ReadLine())) {
  try {
    $rs = New-Object -ComObject ADODB.Recordset
    $rs.Open($line, $c)
    while (-not $rs.EOF) { [Console]::Out.WriteLine([string]$rs.Fields.Item('System.ItemPathDisplay').Value); $rs.MoveNext() }
    $rs.Close()
  } catch { [Console]::Out.WriteLine('ERR ' + $_.Exception.Message) }
  [Console]::Out.WriteLine('<<END>>'); [Console]::Out.Flush()
}
)ps";

std::vector<std::string> powershell_arguments() {
    return {"-NoLogo", "-NoProfile", "-NonInteractive",         "-ExecutionPolicy",
            "Bypass",  "-Command",   std::string(SEARCH_SCRIPT)};
}

namespace {

void strip_line_end(std::string& line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
}

}  // namespace

SearchSession::~SearchSession() {
    if (!live_) return;
    platform::close_pipes(live_->child);
    platform::reap_in_background(live_->child.pid);
}

void SearchSession::start(const std::string& program) {
    // A start that fails but returns still uses up the flag, so later calls do not try again; only
    // an exception out of open would let the next call run it.
    std::call_once(started_, [&] { open(program); });
}

void SearchSession::open(const std::string& program) {
    platform::ChildPlan plan;
    plan.input = platform::Stream::Pipe;
    plan.output = platform::Stream::Pipe;
    plan.error = platform::Stream::Null;
    auto started = platform::start_child(program, powershell_arguments(), plan);
    if (!started) return;
    platform::Child child = *started;
    platform::LineReader reader(child.output);

    std::string first;
    if (reader.read_line(first) != platform::LineReader::Outcome::Line) {
        platform::close_pipes(child);
        platform::reap_in_background(child.pid);
        return;
    }
    // The text after "FAIL " that a failed connection prints is not shown anywhere.
    if (trim_white_space(to_valid_utf8(first)) != "READY") {
        kill(child.pid, SIGKILL);
        platform::close_pipes(child);
        platform::wait_for_exit(child.pid);
        return;
    }
    // Taken only after the handshake, so usable() can answer false while the child is starting
    // instead of blocking.
    std::lock_guard guard(lock_);
    live_.emplace(Live{child, reader});
}

bool SearchSession::usable() {
    std::lock_guard guard(lock_);
    return !poisoned_ && live_.has_value();
}

Result<std::vector<std::string>> SearchSession::query(const std::string& text) {
    std::lock_guard guard(lock_);
    if (poisoned_) return fail(SESSION_POISONED);
    try {
        return exchange(text);
    } catch (...) {
        // The exception may have left part of a reply unread, which the next query would take for
        // its own.
        poisoned_ = true;
        throw;
    }
}

Result<std::vector<std::string>> SearchSession::end_session() {
    // The child is not terminated: with its input closed it leaves its read loop on its own.
    platform::close_pipes(live_->child);
    platform::reap_in_background(live_->child.pid);
    // With live_ empty, usable() turns false and the destructor does not close the same pipes
    // again.
    live_.reset();
    return fail(SESSION_ENDED);
}

Result<std::vector<std::string>> SearchSession::exchange(const std::string& text) {
    if (!live_) return fail(SESSION_NOT_AVAILABLE);
    std::string request = text + "\n";
    const bool written = platform::write_all(live_->child.input, request);
    secure_wipe(request);
    if (!written) return end_session();

    std::vector<std::string> paths;
    std::optional<std::string> error;
    std::string line;
    for (;;) {
        if (live_->reader.read_line(line) != platform::LineReader::Outcome::Line ||
            !is_valid_utf8(line))
            return end_session();
        strip_line_end(line);
        if (line == "<<END>>") break;
        if (error || line.empty()) continue;  // after "ERR ", lines up to the end are dropped
        if (line.starts_with("ERR ")) {
            error = line.substr(4);
            continue;
        }
        paths.push_back(line);
    }
    // An error partway discards the paths before it: two paths and then "ERR x" give just the
    // error "x".
    if (error) return fail(*error);
    return paths;
}

SearchSession& search_session() {
    // Never destroyed: the child's input closes with the process, which ends its read loop.
    static SearchSession* session = new SearchSession();
    return *session;
}

IndexKind session_index_kind(SearchSession& session) {
    IndexKind kind;
    kind.type = session.usable() ? IndexKind::Type::WindowsSearch : IndexKind::Type::HomeWalk;
    return kind;
}

Result<std::vector<std::string>> windows_search(SearchSession& session, const Tokens& tokens,
                                                std::size_t limit) {
    if (tokens.empty()) return std::vector<std::string>{};
    std::string query = windows_search_query(tokens, limit);
    auto answer = session.query(query);
    secure_wipe(query);
    return answer;
}

}  // namespace sorvane
