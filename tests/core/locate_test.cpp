/*
 * Checks the locate call from its arguments to its JSON answer, along with helpers it is tested
 * beside. Most tests build arguments with locate_args and send them through call, covering blank
 * queries, unusable scopes and the ranking of a scoped search. Others call effective_limit,
 * fan_out and secure_wipe directly, without a search.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>

#include "base/secure_zero.hpp"
#include "lib/locate.hpp"
#include "lib/source_fanout.hpp"
#include "support/dispatch_call.hpp"
#include "support/fixture.hpp"

namespace sorvane {
namespace {

using testing::call;
using testing::TempDir;

Json locate_args(const std::string& query, Json sources, Json scope = nullptr) {
    Json args = {{"query", query}, {"sources", sources}};
    // A null scope leaves the key out altogether, which makes the search unscoped.
    if (!scope.is_null()) args["scope"] = scope;
    return args;
}

// No limit means 400 and larger values are cut to 2000, while 0 stays 0 instead of counting as
// unset.
TEST(Locate, EffectiveLimit) {
    EXPECT_EQ(effective_limit(std::nullopt), 400u);
    EXPECT_EQ(effective_limit(0), 0u);
    EXPECT_EQ(effective_limit(7), 7u);
    EXPECT_EQ(effective_limit(2000), 2000u);
    EXPECT_EQ(effective_limit(5000), 2000u);
}

TEST(Locate, NothingToSearchAnswersEmptyAtOnce) {
    // The last query is an ideographic space and a tab, so blank means more than ASCII spaces.
    for (const char* query : {"   ", "", "\u3000\t"}) {
        Json answer = call("locate", locate_args(query, {"files", "history"})).value();
        // Comparing the dumped text also fixes the order of the keys and the form 0.0.
        EXPECT_EQ(answer.dump(), R"({"hits":[],"ms":0.0,"errors":[]})") << query;
    }
    // An empty query searches only when the bin is the one source asked for.
    Json both = call("locate", locate_args("", {"trash", "files"})).value();
    EXPECT_EQ(both["ms"], 0.0);
    // Only the errors are checked, so the test holds whatever the bin contains.
    Json bin_only = call("locate", locate_args("", {"trash"})).value();
    EXPECT_EQ(bin_only["errors"], Json::array());
}

TEST(Locate, ScopeThatIsGoneOrAFile) {
    TempDir dir;
    std::string file = dir.file("plain.txt");
    // A removed folder and a plain file get the same answer. The source list is empty, yet the
    // files error appears, so the scope alone brings in the file search.
    for (const std::string& place : {dir / "removed", file}) {
        Json answer = call("locate", locate_args("report", Json::array(),
                                                 {{"path", place}, {"indexed", false}}))
                          .value();
        EXPECT_EQ(answer["hits"], Json::array());
        EXPECT_EQ(answer["errors"], Json::array({"files: that place is no longer connected"}));
        EXPECT_GE(answer["ms"].get<double>(), 0.0);
    }
    // With no words the place is not even looked at.
    Json empty =
        call("locate", locate_args(" ", {"files"}, {{"path", dir / "removed"}, {"indexed", false}}))
            .value();
    EXPECT_EQ(empty["errors"], Json::array());
    EXPECT_EQ(empty["hits"], Json::array());
}

TEST(Locate, SourcesAreGatheredInOrderWithTheirLabels) {
    auto hit = [](const char* name, const char* source) {
        Hit h;
        h.n = name;
        h.p = std::string("/") + name;
        h.s = source;
        h.src = source;
        return h;
    };
    // One source fails and one throws, and neither stops those after it. A returned failure keeps
    // its message behind the label, while an exception is reported as "source crashed" and its own
    // text "boom" is dropped.
    Gathered gathered = fan_out({
        {"files",
         [&] {
             return SourceAnswer(Hits{hit("a", "files"), hit("b", "files")});
         }},
        {"history", [] { return SourceAnswer(fail("database is locked")); }},
        {"processes", [&] { return SourceAnswer(Hits{hit("c", "proc")}); }},
        {"tabs", []() -> SourceAnswer { throw std::runtime_error("boom"); }},
        {"bin", [&] { return SourceAnswer(Hits{hit("d", "trash")}); }},
    });
    std::vector<std::string> names;
    for (const auto& h : gathered.hits) names.push_back(h.n);
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(gathered.errors,
              (std::vector<std::string>{"history: database is locked", "tabs: source crashed"}));
}

TEST(Locate, ScopedSearchIgnoresOtherSourcesAndRanks) {
    TempDir dir;
    // Expected order by name length: reports has 7 characters, report.md 9 and report.txt 10. The
    // name notes.txt matches nothing, so it comes last through its folder.
    dir.file("reports/notes.txt");
    dir.file("Documents/archive/report.txt");
    dir.file("report.md");
    Json scope = {{"path", dir.path()}, {"indexed", false}};
    // The first search starts the walk; search until it is complete.
    Json answer;
    for (int tries = 0; tries < 500; ++tries) {
        answer =
            call("locate", locate_args("RE port", {"history", "proc", "trash"}, scope)).value();
        // Element 1 of the progress answer turns true once the walk is complete. The loop gives up
        // after 500 tries.
        if (call("place_progress", {{"path", dir.path()}}).value()[1] == true) break;
    }
    // Search once more, because the answer from the loop was taken before the walk was known to be
    // complete.
    answer = call("locate", locate_args("RE port", {"history", "proc", "trash"}, scope)).value();
    std::vector<std::string> paths;
    for (const auto& h : answer["hits"]) {
        paths.push_back(h["p"]);
        EXPECT_EQ(h["s"], "files");
        EXPECT_EQ(h["src"], "This computer");
    }
    // Names holding every word first (shortest first), then paths matching only through a folder.
    EXPECT_EQ(paths, (std::vector<std::string>{dir / "reports", dir / "report.md",
                                               dir / "Documents/archive/report.txt",
                                               dir / "reports/notes.txt"}));
    EXPECT_EQ(answer["hits"][0]["k"], "folder");
    EXPECT_FALSE(answer["hits"][0].contains("z"));
    EXPECT_EQ(answer["hits"][1]["z"], 1);
    EXPECT_FALSE(answer["hits"][1].contains("k"));
}

TEST(Locate, SecureWipeZerosTheWholeAllocation) {
    std::string text(100, 'q');
    text.reserve(300);
    // Taken after reserve, which may move the text to a new buffer. The larger capacity leaves
    // unused bytes behind the 100 letters, and these must be zero too; the loop's <= includes the
    // terminator's place.
    const char* buffer = text.data();
    const std::size_t capacity = text.capacity();
    secure_wipe(text);
    // The string still owns its buffer here, so reading it is defined.
    for (std::size_t i = 0; i <= capacity; ++i) ASSERT_EQ(buffer[i], '\0') << "byte " << i;

    // Common standard libraries keep a text this short inside the string object, so this covers
    // wiping without a heap buffer.
    std::string short_text = "tiny";
    const char* inline_buffer = short_text.data();
    secure_wipe(short_text);
    for (std::size_t i = 0; i < 4; ++i) ASSERT_EQ(inline_buffer[i], '\0');
}

}  // namespace
}  // namespace sorvane
