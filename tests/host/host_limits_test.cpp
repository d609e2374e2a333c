// Hostile request lines: the host answers each with a sentence that says what is wrong and goes on.

#include <gtest/gtest.h>

#include <string>

#include "support/host_process.hpp"

namespace sorvane {
namespace {

using testing::HostProcess;

// A depth of 2 gives "[[]]".
std::string nested_arrays(std::size_t depth) {
    return std::string(depth, '[') + std::string(depth, ']');
}

// The host is still there and answering after a hostile line.
void expect_host_answers(HostProcess& host) {
    // A full round trip: the call returns only if the host survived the line before it and still
    // reads requests.
    EXPECT_EQ(host.call("cleanup_progress")["ok"].dump(),
              R"({"phase":0,"files":0,"compared":0,"to_compare":0})");
}

TEST(HostLimits, IdsThatAreNotFlatAreRefused) {
    HostProcess host;
    // Thirty arrays inside the request object make 31 levels, within the limit of 32, so this line
    // is refused for its id and not for its depth.
    for (const std::string& id : {nested_arrays(30), std::string(R"({"any":"id"})"),
                                  std::string("[1]"), std::string("true")}) {
        host.send_line(R"({"id":)" + id + R"(,"cmd":"cleanup_progress"})");
        Json answer = host.next_line();
        // An id that cannot be used is not echoed, so the answer carries null and is read with
        // `next_line()`, not looked up by id.
        EXPECT_TRUE(answer["id"].is_null()) << id.substr(0, 20);
        EXPECT_EQ(answer["err"], "a request's \"id\" must be a number, a string or null");
        expect_host_answers(host);
    }
    for (const std::string& id :
         {std::string("7"), std::string("-2.5"), std::string(R"("x")"), std::string("null")}) {
        host.send_line(R"({"id":)" + id + R"(,"cmd":"cleanup_progress"})");
        Json answer = host.next_line();
        // Accepted ids come back exactly as written, including the sign and fraction of -2.5 and
        // the quotes of "x".
        EXPECT_EQ(answer["id"].dump(), id);
        EXPECT_TRUE(answer.contains("ok")) << answer.dump();
    }
}

TEST(HostLimits, DeepNestingIsRefusedWithoutCrashing) {
    HostProcess host;
    // 100,000 opening brackets, far beyond the limit, so a reader that recursed once per level
    // would risk running out of stack.
    const std::string deep = nested_arrays(100'000);
    // Anywhere in the request: the id, the arguments, before or after the command's name.
    for (const std::string& line :
         {R"({"id":)" + deep + R"(,"cmd":"cleanup_progress"})",
          R"({"id":1,"cmd":"locate","args":)" + deep + "}",
          R"({"args":{"path":)" + deep + R"(},"id":2,"cmd":"preview"})",
          R"({"id":3,"cmd":"locate","args":{"query":"a","sources":[],"limit":)" + deep + "}}"}) {
        host.send_line(line);
        Json answer = host.next_line();
        // Null even where the line has a plain id of 1, 2 or 3, before or after the deep part: the
        // line is refused as a whole.
        EXPECT_TRUE(answer["id"].is_null());
        EXPECT_EQ(answer["err"], "the request nests arrays or objects more than 32 levels deep");
        expect_host_answers(host);
    }
    // Brackets inside strings are text, however many.
    host.send_line(R"({"id":4,"cmd":"locate","args":{"query":")" + deep + R"(","sources":[]}})");
    EXPECT_TRUE(host.answer(4).contains("ok"));
    // Thirty-two levels are read.
    host.send_line(R"({"id":5,"cmd":"preview","args":{"path":)" + nested_arrays(30) + "}}");
    // The request object, the `args` object and 30 arrays make exactly 32 levels. The line passes
    // the depth check, so the complaint is about the type of `path`.
    EXPECT_EQ(host.answer(5)["err"],
              "invalid args `path` for command `preview`: invalid type: a sequence, expected a "
              "string");
}

TEST(HostLimits, LinesOverTheCapAreRefusedAndTheNextLineIsRead) {
    HostProcess host;
    // A valid request, 17 MiB long: the text of its query alone passes the 16 MiB cap.
    const std::string query(std::size_t{17} << 20, 'q');
    host.send_line(R"({"id":1,"cmd":"locate","args":{"query":")" + query + R"(","sources":[]}})");
    Json answer = host.next_line();
    EXPECT_TRUE(answer["id"].is_null());
    EXPECT_EQ(answer["err"], "the request line is longer than 16 MiB, so it was not read");
    // Shows that the rest of the long line was skipped and not taken for further requests.
    expect_host_answers(host);
    // Just under the cap is read.
    const std::string long_query((std::size_t{16} << 20) - 100, 'q');
    host.send_line(R"({"id":2,"cmd":"locate","args":{"query":")" + long_query +
                   R"(","sources":[]}})");
    EXPECT_TRUE(host.answer(2).contains("ok"));
}

TEST(HostLimits, NumbersTooLargeForAnyNumberTypeAreRefusedWithoutCrashing) {
    HostProcess host;
    // Both exponents lie beyond the largest double, about 1.8e308. One stands in the id and one in
    // an argument, so the overflow is met in both places.
    for (const char* line : {R"({"id":1e400,"cmd":"status"})",
                             R"({"id":1,"cmd":"locate","args":{"query":"a","limit":11e1000}})"}) {
        host.send_line(line);
        const std::string err = host.next_line()["err"];
        // `rfind` with position 0 can match only at the start, so this tests the prefix and leaves
        // the rest of the message open.
        EXPECT_EQ(err.rfind("the request is not valid JSON: number overflow", 0), 0u) << err;
    }
    host.send_line(R"({"id":2,"cmd":"status"})");
    EXPECT_TRUE(host.answer(2).contains("ok"));
}

TEST(HostLimits, LoneSurrogatesAreNamed) {
    HostProcess host;
    // Raw strings, so the host receives the backslash escapes themselves. The cases are a high
    // surrogate alone, a low one between letters, two high ones, and a pair in the wrong order.
    for (const char* text : {R"(\ud800)", R"(a\uDFFFb)", R"(\ud800\ud800)", R"(\udc00\ud800)"}) {
        host.send_line(std::string(R"({"id":1,"cmd":"locate","args":{"query":")") + text +
                       R"(","sources":[]}})");
        Json answer = host.next_line();
        EXPECT_TRUE(answer["id"].is_null());
        const std::string err = answer["err"];
        EXPECT_NE(err.find("surrogate"), std::string::npos) << err;
        EXPECT_NE(err.find("valid Unicode"), std::string::npos) << err;
    }
    // A proper pair and an escaped backslash before "u" are plain text.
    for (const char* text : {R"(\ud83d\ude00)", R"(\\ud800)"}) {
        host.send_line(std::string(R"({"id":2,"cmd":"locate","args":{"query":")") + text +
                       R"(","sources":[]}})");
        EXPECT_TRUE(host.answer(2).contains("ok")) << text;
    }
    // A line cut off in the middle gets the general JSON message, so the surrogate wording is kept
    // for surrogates.
    host.send_line(R"({"id":3,"cmd":"locate",)");
    const std::string err = host.next_line()["err"];
    EXPECT_TRUE(err.starts_with("the request is not valid JSON: ")) << err;
}

}  // namespace
}  // namespace sorvane
