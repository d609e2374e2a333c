/*
 * Sends command names and JSON arguments through call and dispatch and compares the answers, down
 * to the wording of failures. The later tests go one level lower: they hand jobs straight to
 * run_on_thread for a chosen Thread kind and wait for the callback through a promise. Together
 * they pin how a name finds its command, how arguments are decoded, which commands answer before
 * dispatch returns, and what becomes of a job that throws or blocks.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "lib/command_table.hpp"
#include "support/dispatch_call.hpp"

namespace sorvane {
namespace {

using testing::call;

// One row of the failure table. args is JSON text, parsed just before the call, so a row can hold
// a value of the wrong kind or even something other than an object.
struct FailureCase {
    const char* command;
    const char* args;
    const char* text;  // the whole failure text, or its beginning when it ends with "..."
};

TEST(Bridge, RoutingAndDecodingFailures) {
    // Names match by case, so Locate is unknown although locate exists. An absent key gives
    // "missing required key", while a key that is present with a wrong value, null for a required
    // path included, gives "invalid args". An array in place of the object counts as lacking the
    // key. The setup_tabs row gets past routing and decoding and fails with the command's own
    // text.
    const FailureCase cases[] = {
        {"open_tabs", "{}", "Command open_tabs not found"},
        {"Locate", "{}", "Command Locate not found"},
        {"locate", R"({"sources":[]})", "command locate missing required key query"},
        {"locate", R"({"query":"a"})", "command locate missing required key sources"},
        {"locate", R"({"query":"a","sources":[],"limit":-1})",
         "invalid args `limit` for command `locate`: ..."},
        {"locate", R"({"query":"a","sources":[],"limit":2.5})",
         "invalid args `limit` for command `locate`: ..."},
        {"locate", R"({"query":"a","sources":[],"limit":"400"})",
         "invalid args `limit` for command `locate`: ..."},
        {"locate", R"({"query":7,"sources":[]})", "invalid args `query` for command `locate`: ..."},
        {"locate", R"({"query":"a","sources":"files"})",
         "invalid args `sources` for command `locate`: ..."},
        {"locate", R"({"query":"a","sources":[1]})",
         "invalid args `sources` for command `locate`: ..."},
        {"locate", R"({"query":"a","sources":[],"scope":{"path":"/"}})",
         "invalid args `scope` for command `locate`: missing field `indexed`"},
        {"locate", R"({"query":"a","sources":[],"scope":{"indexed":true}})",
         "invalid args `scope` for command `locate`: missing field `path`"},
        {"locate", R"({"query":"a","sources":[],"scope":"/home"})",
         "invalid args `scope` for command `locate`: ..."},
        {"place_progress", "{}", "command place_progress missing required key path"},
        {"place_progress", R"({"path":null})",
         "invalid args `path` for command `place_progress`: ..."},
        {"preview", "{}", "command preview missing required key path"},
        {"trash_restore", R"({"ids":"x"})", "invalid args `ids` for command `trash_restore`: ..."},
        {"cleanup_scan", "[]", "command cleanup_scan missing required key path"},
        {"setup_tabs", "{}", "Open tabs are not yet available on Linux."},
    };
    for (const auto& c : cases) {
        Result<Json> answer = call(c.command, Json::parse(c.args));
        // ASSERT ends the test here on an unexpected success, because the checks below read
        // error().
        ASSERT_FALSE(answer.ok()) << c.command << " " << c.args;
        std::string expected = c.text;
        if (expected.ends_with("...")) {
            // Dropping the three dots leaves the fixed beginning, for example the text up to and
            // including "`locate`: ".
            expected.resize(expected.size() - 3);
            EXPECT_TRUE(answer.error().starts_with(expected)) << answer.error();
            // The strict comparison demands some description after the beginning; a message that
            // stopped at the colon and space would pass the check above but fail here.
            EXPECT_GT(answer.error().size(), expected.size())
                << "no description: " << answer.error();
        } else {
            EXPECT_EQ(answer.error(), expected);
        }
    }
}

TEST(Bridge, OptionalArgumentsAcceptNullAndExtraKeys) {
    // For limit and scope, null means the same as leaving the key out. Unknown keys are ignored
    // both at the top level and inside scope.
    const char* accepted[] = {
        R"({"query":"   ","sources":["files"],"limit":null})",
        R"({"query":"   ","sources":["files"],"scope":null})",
        R"({"query":"","sources":[],"scope":{"path":"/nowhere","indexed":false,"extra":1}})",
        R"({"query":"","sources":[],"unknown":true})",
    };
    for (const char* args : accepted) {
        Result<Json> answer = call("locate", Json::parse(args));
        // The text after << is evaluated only when the check fails, so error() is not read on a
        // successful answer.
        EXPECT_TRUE(answer.ok()) << args << ": " << answer.error();
    }
}

TEST(Bridge, EveryCommandOfTheTableIsRouted) {
    const char* names[] = {"locate",           "status",        "places",       "pick_folder",
                           "place_progress",   "forget",        "preview",      "reveal",
                           "setup_tabs",       "trash_restore", "open_bin",     "cleanup_scan",
                           "cleanup_progress", "cleanup_stop",  "cleanup_trash"};
    // Equal sizes plus the lookup of 15 distinct names below prove that the table holds exactly
    // these names: an added, missing or doubled row fails one of the two checks. A new command
    // therefore needs its name added here.
    ASSERT_EQ(command_table().size(), std::size(names));
    for (const char* name : names) {
        bool found = false;
        for (const auto& row : command_table()) found = found || row.name == name;
        EXPECT_TRUE(found) << name;
    }
}

TEST(Bridge, InlineCommandsAnswerBeforeDispatchReturns) {
    for (const char* name :
         {"place_progress", "forget", "cleanup_progress", "cleanup_stop", "setup_tabs"}) {
        // A plain bool without waiting is enough because the callback has to run before dispatch
        // returns. A command moved off the inline path would fail the check below.
        bool answered = false;
        Json args = {{"path", "/tmp"}};
        // The callback ignores its result, since setup_tabs answers with a failure and only the
        // timing matters here.
        EXPECT_TRUE(dispatch(name, args, [&](Result<Json>) { answered = true; }));
        EXPECT_TRUE(answered) << name;
    }
    bool answered = false;
    // An unknown name makes dispatch return false, yet the callback still runs, so a caller must
    // not answer a second time on false.
    EXPECT_FALSE(dispatch("nope", Json::object(), [&](Result<Json>) { answered = true; }));
    EXPECT_TRUE(answered);
}

TEST(Bridge, ProgressBeforeAnyScan) {
    Result<Json> answer = call("cleanup_progress");
    ASSERT_TRUE(answer.ok());
    // Holds only while no scan has run in this process, because a finished scan leaves phase at 3.
    // Comparing the dumped text also fixes the order of the keys.
    EXPECT_EQ(answer.value().dump(), R"({"phase":0,"files":0,"compared":0,"to_compare":0})");
    // A path that was never walked gives zero and false, not a failure.
    EXPECT_EQ(call("place_progress", {{"path", "/never/walked"}}).value().dump(), "[0,false]");
    EXPECT_EQ(call("forget").value().dump(), "null");
}

}  // namespace
}  // namespace sorvane

namespace sorvane {
namespace {

// Turns the callback style of run_on_thread into a blocking call. It waits without a time limit,
// so a job whose callback never runs hangs the test.
Result<Json> run_and_wait(Thread thread, Job job) {
    // A promise cannot be copied, so the callback holds it through a shared pointer; that lets the
    // callback be copied and keeps the promise alive until the value is set.
    auto promise = std::make_shared<std::promise<Result<Json>>>();
    auto answer = promise->get_future();
    run_on_thread(thread, std::move(job),
                  [promise](Result<Json> r) { promise->set_value(std::move(r)); });
    return answer.get();
}

TEST(Bridge, ThrowingBodiesAreReportedAsPanickedTasks) {
    for (Thread thread :
         {Thread::Inline, Thread::Task, Thread::TaskBlocking, Thread::TaskWaiting}) {
        // The return type is spelled out because a body that only throws would otherwise be
        // deduced as returning void.
        Result<Json> thrown = run_and_wait(
            thread, []() -> Result<Json> { throw std::runtime_error("disk on fire"); });
        ASSERT_FALSE(thrown.ok());
        // Only the beginning and the end are compared; whatever stands between "task " and "
        // panicked" is left open.
        EXPECT_TRUE(thrown.error().starts_with("task ")) << thrown.error();
        EXPECT_TRUE(thrown.error().ends_with(" panicked with message \"disk on fire\""))
            << thrown.error();

        // An int is not a std::exception and has no what() text, so the report must end right
        // after "panicked".
        Result<Json> odd = run_and_wait(thread, []() -> Result<Json> { throw 42; });
        ASSERT_FALSE(odd.ok());
        EXPECT_TRUE(odd.error().ends_with(" panicked")) << odd.error();
    }
}

TEST(Bridge, BlockingBodiesDoNotHoldWorkers) {
    // More blocking bodies than there are workers, each waiting for a release that only comes
    // once a plain task has run: if blocking bodies held workers, the task could never start.
    std::atomic<bool> release{false};
    std::vector<std::future<Result<Json>>> waiting;
    for (int i = 0; i < 12; ++i) {
        auto promise = std::make_shared<std::promise<Result<Json>>>();
        waiting.push_back(promise->get_future());
        run_on_thread(
            Thread::TaskBlocking,
            [&release]() -> Result<Json> {
                while (!release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
                return Json(true);
            },
            [promise](Result<Json> r) { promise->set_value(std::move(r)); });
    }
    // This plain task is the only place that sets release. If it could not start, the test would
    // hang here instead of failing a check.
    EXPECT_TRUE(run_and_wait(Thread::Task, [&release]() -> Result<Json> {
                    release = true;
                    return Json(nullptr);
                }).ok());
    // The twelve bodies refer to release on this stack frame, so their answers must be collected
    // before the test returns.
    for (auto& answer : waiting) EXPECT_TRUE(answer.get().ok());
}

}  // namespace
}  // namespace sorvane
