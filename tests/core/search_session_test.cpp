/*
 * Drives a search session against a shell script that plays the child process. Starting the
 * session launches the child and reads its greeting; each search then writes one query line and
 * reads rows up to the "<<END>>" line. The tests follow the session from start to failure and
 * check which error each state gives: not available, ended or poisoned. The last ones share one
 * session between threads, where start and query must each act as one step.
 */
#include "sources/files/index/search_session.hpp"
#include "sources/files/index/windows_search_query.hpp"

#include <gtest/gtest.h>
#include <signal.h>

#include <cerrno>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/fake_program.hpp"
#include "support/fixture.hpp"

namespace sorvane {
namespace {

using testing::read_whole_file;
using testing::TempDir;
using testing::write_script;

using Paths = std::vector<std::string>;

// A stand-in for PowerShell that speaks the session's line protocol. What it answers depends on
// the query, which holds the tokens: "boom" gets an error, "blank" an "ERR " with no message,
// "die" ends the child, "half" ends it mid-answer, "badutf" writes bytes that are not UTF-8, "echo"
// sends the query back twice; anything else gets three rows around an empty one.
const char* const PROTOCOL = R"sh(
while IFS= read -r line; do
  printf '%s\n' "$line" >> "$LOG"
  case "$line" in
    *boom*) printf 'ERR the query was rejected\r\n/ignored/row\n\n' ;;
    *blank*) printf 'ERR \n' ;;
    *die*) exit 0 ;;
    *half*) printf '/first/row\n'; exit 0 ;;
    *badutf*) printf '/bad/\377\n' ;;
    *echo*) printf '%s\n' "$line"; sleep 0.01; printf '%s\n' "$line" ;;
    *) printf '/a/one\n\n/a/two\r\n/a/three\n' ;;
  esac
  printf '<<END>>\n'
done
)sh";

// The fake leaves its traces as files in `dir`: its pid, the queries it received and whatever a
// greeting writes. The tests read those to see the child's side of the exchange.
class SearchSessionTest : public ::testing::Test {
  protected:
    // A fake child whose first line is `greeting` (a shell command), then the protocol.
    std::string fake(const std::string& greeting) {
        // The pid is written before the greeting runs, because a greeting may exit or replace the
        // shell and never reach the protocol. A replacement through `exec` keeps the same pid.
        return write_script(dir / "fake-powershell", "LOG='" + (dir / "queries") + "'\n" +
                                                         "echo $$ > '" + (dir / "pid") + "'\n" +
                                                         greeting + "\n" + PROTOCOL);
    }
    std::string started_fake(SearchSession& session, const std::string& greeting = "echo READY") {
        const std::string program = fake(greeting);
        session.start(program);
        return program;
    }
    // The words do double duty: they become the query, and the fake picks its answer by finding
    // them in that line.
    Result<Paths> search(SearchSession& session, std::vector<std::string> words) {
        return windows_search(session, Tokens(std::move(words)), 400);
    }
    // Signal 0 delivers nothing and only asks whether the pid exists. An ended child that has not
    // been waited for still exists, so true means that it was reaped as well.
    bool child_gone() {
        const pid_t pid = std::stoi(read_whole_file(dir / "pid"));
        return kill(pid, 0) != 0 && errno == ESRCH;
    }

    TempDir dir;
};

TEST_F(SearchSessionTest, StartsPowerShellWithTheScriptAsItsLastArgument) {
    // The length and both ends pin the script without repeating it here; any change in its length
    // must be carried over to this number.
    EXPECT_EQ(SEARCH_SCRIPT.size(), 717u);
    EXPECT_TRUE(SEARCH_SCRIPT.starts_with("\n$ErrorActionPreference = 'Stop'\ntry {\n"));
    EXPECT_TRUE(SEARCH_SCRIPT.ends_with("[Console]::Out.Flush()\n}\n"));
    SearchSession session;
    // Arguments are separated by NUL because the script among them contains line feeds. The file
    // is written before READY, so it is complete once the session is usable.
    started_fake(session, "printf '%s\\0' \"$0\" \"$@\" > '" + (dir / "argv") + "'; echo READY");
    ASSERT_TRUE(session.usable());
    // Each '\0' is added as a single character, since a NUL inside a string literal would cut the
    // text short.
    const std::string expected = std::string(dir / "fake-powershell") + '\0' + "-NoLogo" + '\0' +
                                 "-NoProfile" + '\0' + "-NonInteractive" + '\0' +
                                 "-ExecutionPolicy" + '\0' + "Bypass" + '\0' + "-Command" + '\0' +
                                 std::string(SEARCH_SCRIPT) + '\0';
    EXPECT_EQ(read_whole_file(dir / "argv"), expected);
}

TEST_F(SearchSessionTest, SendsOneQueryLineAndCollectsTheRows) {
    SearchSession session;
    started_fake(session, "echo '  READY \r'");  // white space around READY is trimmed
    ASSERT_TRUE(session.usable());
    EXPECT_EQ(session_index_kind(session).type, IndexKind::Type::WindowsSearch);
    auto rows = search(session, {"report", "q3"});
    ASSERT_TRUE(rows.ok()) << rows.error();
    EXPECT_EQ(*rows, (Paths{"/a/one", "/a/two", "/a/three"}));  // the empty row is skipped
    // One line in the log shows that the query went out once, in the form `windows_search_query`
    // builds for these tokens and this limit.
    EXPECT_EQ(read_whole_file(dir / "queries"),
              windows_search_query(Tokens({"report", "q3"}), 400) + "\n");
}

TEST_F(SearchSessionTest, AnErrorRowFailsOnlyThatSearch) {
    SearchSession session;
    started_fake(session);
    // The searches share one session, so their order matters. After its error line "boom" sends
    // another row and an empty line; unless the session reads on to "<<END>>", those would turn up
    // in the next answer. "blank" shows that an error without a message is still an error.
    const struct {
        const char* token;
        bool ok;
        const char* error;
    } searches[] = {
        {"boom", false, "the query was rejected"},
        {"report", true, ""},
        {"blank", false, ""},
        {"report", true, ""},
    };
    for (const auto& s : searches) {
        auto rows = search(session, {s.token});
        ASSERT_EQ(rows.ok(), s.ok) << s.token;
        if (s.ok) {
            EXPECT_EQ(*rows, (Paths{"/a/one", "/a/two", "/a/three"}));
        } else {
            EXPECT_EQ(rows.error(), s.error);
        }
        // An error reported by the child is a complete answer, so the session stays in use.
        EXPECT_TRUE(session.usable());
    }
}

TEST_F(SearchSessionTest, IsNotAvailableWhenTheChildDoesNotGreetWithReady) {
    // The trimmed first line must equal READY: a longer word beginning with it is refused, as are
    // bytes that are not UTF-8.
    const struct {
        const char* greeting;
        bool terminated;  // a child that answered something else is terminated, not left waiting
    } cases[] = {
        {"echo 'FAIL Provider cannot be found'", true},
        {"echo HELLO", true},
        {"echo READY-ISH", true},
        {"printf 'READ\\377Y\\n'", true},
        {"exit 1", false},  // no first line at all
    };
    for (const auto& c : cases) {
        SearchSession session;
        started_fake(session, c.greeting);
        EXPECT_FALSE(session.usable()) << c.greeting;
        // An unusable session makes the index kind fall back to walking the home folder.
        EXPECT_EQ(session_index_kind(session).type, IndexKind::Type::HomeWalk);
        if (c.terminated) {
            // Checked without waiting, so the child must already be terminated and reaped when
            // `start` and `usable` have returned.
            EXPECT_TRUE(child_gone()) << c.greeting;
        }
        auto rows = search(session, {"report"});
        ASSERT_FALSE(rows.ok());
        EXPECT_EQ(rows.error(), SESSION_NOT_AVAILABLE);
    }
}

TEST_F(SearchSessionTest, IsNotAvailableWhenPowerShellCannotStart) {
    SearchSession session;
    // No process ever exists here, yet callers see the same state and error as after a bad
    // greeting.
    session.start(dir / "no-such-powershell");
    EXPECT_FALSE(session.usable());
    auto rows = search(session, {"report"});
    ASSERT_FALSE(rows.ok());
    EXPECT_EQ(rows.error(), SESSION_NOT_AVAILABLE);
}

TEST_F(SearchSessionTest, NeverStartedIsNotAvailable) {
    SearchSession session;
    EXPECT_FALSE(session.usable());
    auto rows = search(session, {"report"});
    ASSERT_FALSE(rows.ok());
    EXPECT_EQ(rows.error(), SESSION_NOT_AVAILABLE);
}

TEST_F(SearchSessionTest, EndsForGoodWhenTheChildFailsMidAnswer) {
    // "die" closes the output before any row and "half" after one, which must not be returned as a
    // short result. With "badutf" the child lives on and finishes its answer, but the session ends
    // all the same.
    for (const char* token : {"die", "half", "badutf"}) {
        SearchSession session;
        started_fake(session);
        // A good search first, so the failure that follows hits a session known to work.
        ASSERT_TRUE(search(session, {"report"}).ok());
        auto rows = search(session, {token});
        ASSERT_FALSE(rows.ok()) << token;
        // Only the search that meets the failure hears that the session ended; later ones are told
        // that it is not available.
        EXPECT_EQ(rows.error(), SESSION_ENDED) << token;
        EXPECT_FALSE(session.usable());
        EXPECT_EQ(session_index_kind(session).type, IndexKind::Type::HomeWalk);
        auto later = search(session, {"report"});
        ASSERT_FALSE(later.ok());
        EXPECT_EQ(later.error(), SESSION_NOT_AVAILABLE);
    }
}

TEST_F(SearchSessionTest, EndsWhenTheQueryCannotBeWritten) {
    SearchSession session;
    // The child stops reading at once but keeps its output open: only the write can fail.
    started_fake(session, "exec 0<&-; echo READY; exec sleep 2");
    ASSERT_TRUE(session.usable());
    auto rows = search(session, {"report"});  // would end the test process if SIGPIPE got through
    ASSERT_FALSE(rows.ok());
    EXPECT_EQ(rows.error(), SESSION_ENDED);
    EXPECT_FALSE(session.usable());
}

TEST_F(SearchSessionTest, AFailureUnderTheLockPoisonsTheSession) {
    SearchSession session;
    started_fake(session);
    // The exception must reach the caller unchanged as well as mark the session.
    EXPECT_THROW(session.under_lock([] { throw std::runtime_error("failed mid-exchange"); }),
                 std::runtime_error);
    EXPECT_FALSE(session.usable());
    EXPECT_EQ(session_index_kind(session).type, IndexKind::Type::HomeWalk);
    auto rows = search(session, {"report"});
    ASSERT_FALSE(rows.ok());
    // The child is still running, but an exchange broken off midway could leave unread rows for
    // the next query, so the session refuses to go on. The separate error tells this from a child
    // that ended.
    EXPECT_EQ(rows.error(), SESSION_POISONED);
}

TEST_F(SearchSessionTest, NoTokensAsksNothing) {
    SearchSession session;
    started_fake(session);
    auto rows = windows_search(session, Tokens(), 400);
    ASSERT_TRUE(rows.ok());
    EXPECT_TRUE(rows->empty());
    // The fake creates this log with its first query line, so a missing file proves that nothing
    // was sent.
    EXPECT_FALSE(std::ifstream(dir / "queries").good());
}

// A suite name of its own lets a test filter pick out the threaded tests.
class SearchSessionConcurrency : public SearchSessionTest {};

TEST_F(SearchSessionConcurrency, StartsOnceForCallersThatArriveTogether) {
    SearchSession session;
    // Each launch of the fake appends a line to "starts", so the file counts launches however many
    // callers there are.
    const std::string program = fake("echo started >> '" + (dir / "starts") + "'; echo READY");
    std::vector<std::thread> callers;
    for (int i = 0; i < 6; ++i)
        callers.emplace_back([&] {
            // A caller that finds the start under way must wait for the greeting; returning early
            // would make the next check fail.
            session.start(program);
            EXPECT_TRUE(session.usable());
        });
    for (auto& caller : callers) caller.join();
    EXPECT_EQ(read_whole_file(dir / "starts"), "started\n");
}

TEST_F(SearchSessionConcurrency, AnswersNeverInterleave) {
    SearchSession session;
    started_fake(session);
    std::vector<std::thread> searchers;
    for (int i = 0; i < 4; ++i)
        searchers.emplace_back([&, i] {
            // "echo" makes the fake send the line back twice with a short pause between, which
            // gives another thread's query time to slip in. The number makes each searcher's
            // answer its own.
            const std::string query = "echo from searcher " + std::to_string(i);
            for (int round = 0; round < 5; ++round) {
                // Calls `query` directly, so the text reaches the child as written and can be
                // compared with the rows.
                auto rows = session.query(query);
                // A failed assertion here leaves only this thread's function; the other searchers
                // go on and are still joined.
                ASSERT_TRUE(rows.ok()) << rows.error();
                EXPECT_EQ(*rows, (Paths{query, query}));
            }
        });
    for (auto& searcher : searchers) searcher.join();
}

}  // namespace
}  // namespace sorvane
