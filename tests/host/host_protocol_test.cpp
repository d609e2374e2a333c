/*
 * Speaks the line protocol with the core host, one JSON request per line, and checks the answers
 * closely, often word for word. Requests go out either through `call`, which waits for the answer,
 * or through `send`, with the answers collected later. The tests cover malformed lines, error
 * texts, closing the input with requests still open, awkward queries and a search in a folder that
 * is being walked. The tests that search files build their folder tree before the first search,
 * because that search starts the walk.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <thread>

#include "support/fixture.hpp"
#include "support/host_process.hpp"

namespace sorvane {
namespace {

using testing::HostProcess;
using testing::TempDir;

TEST(HostProtocol, BadLinesAreAnsweredAndTheHostGoesOn) {
    HostProcess host;
    // The lines fail at different stages: not JSON, not an object, no command, a command that is
    // not a string, and an object cut short.
    for (const char* line :
         {"not json", "[1,2]", R"({"id":5})", R"({"id":6,"cmd":7})", "{\"cmd\":"}) {
        host.send_line(line);
        Json answer = host.next_line();
        // Null even for the lines that carry a readable id, 5 and 6.
        EXPECT_TRUE(answer["id"].is_null()) << line;
        EXPECT_TRUE(answer["err"].is_string()) << line;
        EXPECT_FALSE(answer.contains("ok"));
    }
    Json answer = host.call("cleanup_progress");
    EXPECT_EQ(answer["ok"].dump(), R"({"phase":0,"files":0,"compared":0,"to_compare":0})");
}

TEST(HostProtocol, FailureTextsWordForWord) {
    HostProcess host;
    // Ids may be strings; the answer repeats this one unchanged.
    host.send("any id", "open_tabs");
    EXPECT_EQ(host.answer("any id").dump(),
              R"({"id":"any id","err":"Command open_tabs not found"})");
    EXPECT_EQ(host.call("locate", {{"sources", Json::array()}})["err"],
              "command locate missing required key query");
    // A negative number, a fraction and a text are each refused. Only the common start of the
    // message is compared, since its end depends on the value.
    for (Json limit : {Json(-1), Json(2.5), Json("400")}) {
        std::string err =
            host.call("locate", {{"query", "a"}, {"sources", {"files"}}, {"limit", limit}})["err"];
        EXPECT_TRUE(err.starts_with("invalid args `limit` for command `locate`: ")) << err;
    }
    EXPECT_EQ(
        host.call("locate",
                  {{"query", "a"}, {"sources", Json::array()}, {"scope", {{"path", "/"}}}})["err"],
        "invalid args `scope` for command `locate`: missing field `indexed`");
    EXPECT_EQ(host.call("setup_tabs")["err"], "Open tabs are not yet available on Linux.");
    // A place that has not been walked reports no entries and not finished; it is not an error.
    EXPECT_EQ(host.call("place_progress", {{"path", "/nowhere"}})["ok"].dump(), "[0,false]");
}

TEST(HostProtocol, ClosingInputWaitsForEveryAnswer) {
    TempDir home;
    for (int i = 0; i < 50; ++i) home.file("f" + std::to_string(i) + "/budget.txt");
    HostProcess host({"HOME=" + home.path()});
    // All twenty requests are sent before any answer is read, so some can still be in progress
    // when the input closes.
    for (int i = 0; i < 20; ++i)
        host.send(i, "locate", {{"query", "budget"}, {"sources", {"files", "history"}}});
    int status = -1;
    std::vector<Json> lines = host.close_and_drain(&status);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // One answer per request: closing the input must not drop any that were already sent.
    ASSERT_EQ(lines.size(), 20u);
    for (const auto& line : lines) EXPECT_TRUE(line.contains("ok")) << line.dump();
}

TEST(HostProtocol, HostileQueriesAnswerCleanly) {
    TempDir home;
    home.file("docs/report.txt");
    HostProcess host({"HOME=" + home.path()});
    const Json scope = {{"path", home.path()}, {"indexed", false}};
    // A megabyte of query text, and a query of control characters only.
    std::string huge(1 << 20, 'x');
    // A space at every seventh position breaks the text into nearly 150,000 words of six letters,
    // so the query is heavy in words as well as in bytes.
    for (std::size_t i = 0; i < huge.size(); i += 7) huge[i] = ' ';
    for (const std::string& query : {huge, std::string("\x01\x02\x1f\x7f")}) {
        Json answer =
            host.call("locate", {{"query", query}, {"sources", {"files"}}, {"scope", scope}});
        ASSERT_TRUE(answer.contains("ok")) << answer.dump().substr(0, 200);
        // Such queries are ordinary searches to the host, so they report no error.
        EXPECT_EQ(answer["ok"]["errors"], Json::array());
    }
    // A scope that is a file, and one that was removed.
    for (const std::string& place : {home / "docs/report.txt", home / "gone"}) {
        // Here `indexed` is true, yet the answer is the same for a file and for a missing path: a
        // failure of the files source inside an "ok" answer, not a failed request.
        Json answer = host.call("locate", {{"query", "report"},
                                           {"sources", {"files"}},
                                           {"scope", {{"path", place}, {"indexed", true}}}});
        EXPECT_EQ(answer["ok"]["errors"],
                  Json::array({"files: that place is no longer connected"}));
    }
}

TEST(HostProtocol, ScopedSearchGrowsWithItsWalk) {
    TempDir place;
    // Item i goes into folder i % 50, so item 51 lands in d1 and each of the 50 folders gets 100
    // files.
    for (int i = 0; i < 5000; ++i)
        place.file("d" + std::to_string(i % 50) + "/item" + std::to_string(i) + ".txt");
    place.file("zz/Quarterly Report.PDF");
    HostProcess host;
    const Json scope = {{"path", place.path()}, {"indexed", false}};
    EXPECT_EQ(host.call("place_progress", {{"path", place.path()}})["ok"].dump(), "[0,false]");
    // Starts the walk. Its hits are not looked at, because the walk may not have reached the
    // report yet.
    host.call("locate", {{"query", "quarterly"}, {"sources", Json::array()}, {"scope", scope}});
    Json progress;
    for (int i = 0; i < 1000; ++i) {
        // The added slash must name the same place as the path without it. The loop waits at most
        // about five seconds for the finished flag.
        progress = host.call("place_progress", {{"path", place.path() + "/"}})["ok"];
        if (progress[1] == true) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(progress.dump(), "[5052,true]");  // 5000 files, 51 folders, 1 report
    // `sources` is empty, yet a file is found: with a scope, the place itself is searched.
    Json answer = host.call(
        "locate",
        {{"query", "QUARTERLY report"}, {"sources", Json::array()}, {"scope", scope}})["ok"];
    ASSERT_EQ(answer["hits"].size(), 1u);
    // The time is copied from the answer into the expected value, so it must be present but its
    // value is not checked here.
    EXPECT_EQ(answer["hits"][0].dump(), Json({{"n", "Quarterly Report.PDF"},
                                              {"p", place / "zz/Quarterly Report.PDF"},
                                              {"s", "files"},
                                              {"src", "This computer"},
                                              {"z", 1},
                                              {"t", answer["hits"][0]["t"]}})
                                            .dump());
    EXPECT_GT(answer["ms"].get<double>(), 0.0);

    // `forget` drops the finished walk, so progress reads as it did before the first search.
    host.call("forget");
    EXPECT_EQ(host.call("place_progress", {{"path", place.path()}})["ok"].dump(), "[0,false]");
}

}  // namespace
}  // namespace sorvane
