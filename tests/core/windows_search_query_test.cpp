/*
 * Pins the exact text of the SQL sent to Windows Search, first the LIKE pattern of a single token,
 * then the whole statement that embeds such patterns between single quotes.
 */
#include "sources/files/index/windows_search_query.hpp"

#include <gtest/gtest.h>

namespace sorvane {
namespace {

TEST(WindowsSearchQuery, EscapesEachTokenForLike) {
    // Some literals are split after a hex escape because a following b or c would be read as more
    // of its digits. Bracketing %, _ and [ makes them match literally, while a lone ] needs none.
    const struct {
        const char* token;
        const char* pattern;
    } cases[] = {
        {"report", "%report%"},
        {"o'neil", "%o''neil%"},
        {"50%", "%50[%]%"},
        {"my_file", "%my[_]file%"},
        {"[draft]", "%[[]draft]%"},
        {"\x01\x1f\x7f", "%%"},  // control characters only
        {"a\xC2\x80"
         "b\xC2\x9F"
         "c",
         "%abc%"},                     // U+0080 and U+009F are control characters
        {"\xC2\xA0x", "%\xC2\xA0x%"},  // U+00A0 is not
        {"caf\xC3\xA9\xF0\x9F\x93\x81", "%caf\xC3\xA9\xF0\x9F\x93\x81%"},
        {"a\tb", "%ab%"},
        {"''", "%''''%"},
    };
    for (const auto& c : cases) EXPECT_EQ(like_pattern(c.token), c.pattern) << c.token;
}

TEST(WindowsSearchQuery, AsksForFourTimesTheLimitWithOneClausePerToken) {
    // 400 * 4 gives TOP 1600; a token may match name or folder, but AND requires both tokens.
    EXPECT_EQ(windows_search_query(Tokens({"report", "q3"}), 400),
              "SELECT TOP 1600 System.ItemPathDisplay FROM SYSTEMINDEX WHERE SCOPE='file:' AND "
              "(System.ItemNameDisplay LIKE '%report%' OR System.ItemFolderPathDisplay LIKE "
              "'%report%') AND (System.ItemNameDisplay LIKE '%q3%' OR "
              "System.ItemFolderPathDisplay LIKE '%q3%')");
    // A zero limit stays TOP 0, with no minimum applied.
    EXPECT_EQ(windows_search_query(Tokens({"it's"}), 0),
              "SELECT TOP 0 System.ItemPathDisplay FROM SYSTEMINDEX WHERE SCOPE='file:' AND "
              "(System.ItemNameDisplay LIKE '%it''s%' OR System.ItemFolderPathDisplay LIKE "
              "'%it''s%')");
}

}  // namespace
}  // namespace sorvane
