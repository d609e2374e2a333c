/*
 * Checks how candidate paths become ordered file hits, and what a single hit says about its entry.
 * `ranked` turns relative names into paths under a temporary folder, ranks them and strips the
 * folder again, so expectations stay short. Files are really created, because ranking leaves out
 * candidates it cannot read.
 */
#include <gtest/gtest.h>

#include "base/tokens.hpp"
#include "sources/files/file_hit.hpp"
#include "sources/files/rank.hpp"
#include "support/fixture.hpp"

namespace sorvane {
namespace {

using testing::TempDir;

// Cuts the folder and the slash after it from each hit, so the hits must lie under `dir`. The
// order returned is that of the ranking.
std::vector<std::string> ranked(const TempDir& dir, const std::vector<std::string>& relative,
                                const char* query, std::size_t limit = 400) {
    std::vector<std::string> candidates;
    for (const auto& r : relative) candidates.push_back(dir / r);
    std::vector<std::string> out;
    for (const auto& hit : rank_file_paths(candidates, make_tokens(query), limit))
        out.push_back(hit.p.substr(dir.path().size() + 1));
    return out;
}

TEST(Rank, NamesFirstThenDotNamesThenLengthThenBytes) {
    TempDir dir;
    const std::vector<std::string> files = {"reports/notes.txt",
                                            "Documents/archive/report.txt",
                                            ".config/tool/report.txt",
                                            "Documents/old/archive/report.txt",
                                            "b/report.txt",
                                            "a/report.txt",
                                            "x/.a/report.txt",
                                            "unrelated.txt"};
    for (const auto& f : files) dir.file(f);
    // The query is two tokens, both found in "report". "reports/notes.txt" holds them only in its
    // folder and so comes last, though it is short; "unrelated.txt" has "re" but not "port" and
    // drops out. "a" and "b" tie in length and are settled by their bytes.
    EXPECT_EQ(
        ranked(dir, files, "re port"),
        (std::vector<std::string>{"a/report.txt", "b/report.txt", "Documents/archive/report.txt",
                                  "Documents/old/archive/report.txt", "x/.a/report.txt",
                                  ".config/tool/report.txt", "reports/notes.txt"}));
    // One dot-name ranks after none, though shorter.
    EXPECT_EQ(
        ranked(dir, {".config/tool/report.txt", "Documents/old/archive/report.txt"}, "report"),
        (std::vector<std::string>{"Documents/old/archive/report.txt", ".config/tool/report.txt"}));
}

TEST(Rank, CutsFirstThenDropsUnreadableWithoutReplacing) {
    TempDir dir;
    dir.file("b-report");
    // This file exists and matches, but with a limit of 2 it ranks third and is cut; it does not
    // move up when "a-report" turns out to be missing.
    dir.file("c-report-longer");
    // "a-report" does not exist: it ranks first, is cut in, and then left out.
    EXPECT_EQ(ranked(dir, {"c-report-longer", "b-report", "a-report"}, "report", 2),
              (std::vector<std::string>{"b-report"}));
    // Candidates from an index that do not hold every token are dropped.
    EXPECT_EQ(ranked(dir, {"b-report", "c-report-longer"}, "longer"),
              (std::vector<std::string>{"c-report-longer"}));
    EXPECT_TRUE(ranked(dir, {"b-report"}, "report", 0).empty());
}

TEST(FileHit, DescribesTheEntryItself) {
    TempDir dir;
    std::string file = dir.file("docs/a.txt", "12345");
    std::string folder = dir / "docs";
    std::string link = dir.link("to-docs", folder);
    // 1 second and 500,000,000 nanoseconds must come out as 1500 milliseconds.
    testing::set_mtime(file, 1, 500'000'000);
    // The time is set on the link itself, so that it differs from that of the folder it points to.
    testing::set_mtime(link, 0, 900'000);  // 1970-01-01 00:00:00.0009

    auto f = file_hit(file);
    ASSERT_TRUE(f);
    // Comparing the whole text also shows that a plain file carries no `k`.
    EXPECT_EQ(to_json(*f).dump(), Json({{"n", "a.txt"},
                                        {"p", file},
                                        {"s", "files"},
                                        {"src", "This computer"},
                                        {"z", 5},
                                        {"t", 1500}})
                                      .dump());
    auto d = file_hit(folder);
    ASSERT_TRUE(d);
    // Only a folder gets this kind, and it has no size.
    EXPECT_EQ(d->k, "folder");
    EXPECT_FALSE(d->z);
    auto l = file_hit(link);
    ASSERT_TRUE(l);
    // The link points to a folder but is not followed: no folder kind, no size, and its own time.
    EXPECT_FALSE(l->k);
    EXPECT_FALSE(l->z);
    // 0.9 milliseconds round down to 0, which is a real time and must not be confused with having
    // none.
    EXPECT_EQ(l->t, 0);

    testing::set_mtime(file, -1, 0);  // before 1970: no time at all
    // One second before 1970 gives an empty `t`, not a negative number, while the hit itself
    // remains.
    EXPECT_FALSE(file_hit(file)->t);
    EXPECT_FALSE(file_hit(dir / "missing"));
    // U+FFFD stands where a name's bytes could not be decoded; no entry has this name, so there is
    // no hit.
    EXPECT_FALSE(file_hit(dir / "docs/\xEF\xBF\xBD.txt"));
}

}  // namespace
}  // namespace sorvane
