#pragma once

#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "base/tokens.hpp"
#include "index_kind.hpp"
#include "platform/child_process.hpp"
#include "platform/line_reader.hpp"

namespace sorvane {

inline constexpr const char* POWERSHELL = "powershell.exe";
inline constexpr const char* SESSION_NOT_AVAILABLE = "Windows Search is not available";
inline constexpr const char* SESSION_POISONED = "Windows Search session poisoned";
inline constexpr const char* SESSION_ENDED = "Windows Search session ended";

// The script PowerShell runs: it opens one connection to the Windows Search provider, says READY,
// then answers each query line with one path per line (or "ERR " and a message) and "<<END>>".
extern const std::string_view SEARCH_SCRIPT;

// The arguments PowerShell is started with, the script last.
std::vector<std::string> powershell_arguments();

// One long-lived child that answers Windows Search queries line by line. Once it is lost it stays
// lost: nothing restarts it.
class SearchSession {
  public:
    SearchSession() = default;
    ~SearchSession();
    SearchSession(const SearchSession&) = delete;
    SearchSession& operator=(const SearchSession&) = delete;

    // Starts the child and waits for its first line, once; every other call waits for that outcome.
    void start(const std::string& program = POWERSHELL);

    // Whether the child answered READY and has not been lost since, and no earlier holder of the
    // lock failed while holding it.
    bool usable();

    // One query's whole exchange under the lock: the paths the child answers, or why it failed.
    Result<std::vector<std::string>> query(const std::string& text);

    // Runs `body` under the session lock; a body that throws leaves the session poisoned for every
    // later caller.
    template <class Body>
    void under_lock(Body&& body) {
        std::lock_guard guard(lock_);
        try {
            body();
        } catch (...) {
            poisoned_ = true;
            throw;
        }
    }

  private:
    struct Live {
        platform::Child child;
        platform::LineReader reader;
    };

    void open(const std::string& program);
    Result<std::vector<std::string>> exchange(const std::string& text);
    Result<std::vector<std::string>> end_session();

    std::once_flag started_;
    std::mutex lock_;
    bool poisoned_ = false;
    std::optional<Live> live_;
};

// The session the whole process shares, created on first use.
SearchSession& search_session();

// The kind a session-backed index reports: WindowsSearch while the session is usable, else
// HomeWalk.
IndexKind session_index_kind(SearchSession& session);

// Candidate paths for the tokens from Windows Search, asking for 4 x `limit` rows.
Result<std::vector<std::string>> windows_search(SearchSession& session, const Tokens& tokens,
                                                std::size_t limit);

}  // namespace sorvane
