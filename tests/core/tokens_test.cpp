/*
 * Checks how a query becomes search tokens: it is split at Unicode white space, lower-cased by the
 * full Unicode rules and cut off after eight words. Wiping must leave the list empty, and invalid
 * UTF-8 must turn into replacement characters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/tokens.hpp"
#include "base/unicode.hpp"

namespace sorvane {
namespace {

struct TokenCase {
    const char* query;
    std::vector<std::string> tokens;
};

TEST(Tokens, SplitAndLowerCase) {
    // The row of nine digits shows the limit: the ninth word is dropped and not joined to the
    // eighth. Control characters do not separate words, and lower-casing may lengthen one, as İ
    // becomes i and a combining dot.
    const TokenCase cases[] = {
        {"Quarterly REPORT", {"quarterly", "report"}},
        {"  \t\n ", {}},
        {"", {}},
        {"a\u3000b", {"a", "b"}},                          // ideographic space
        {"x\u00a0y\u2028z\u0085w", {"x", "y", "z", "w"}},  // no-break space, line separator, NEL
        {"\u200bzero", {"\u200bzero"}},                    // zero width space is not White_Space
        {"ΟΔΟΣ", {"οδος"}},                                // final sigma
        {"İstanbul", {"i\u0307stanbul"}},                  // full lower-casing, root locale
        {"STRASSE Straße", {"strasse", "straße"}},
        {"1 2 3 4 5 6 7 8 9", {"1", "2", "3", "4", "5", "6", "7", "8"}},
        {"\x01\x02", {"\x01\x02"}},
    };
    for (const auto& c : cases) {
        Tokens tokens = make_tokens(c.query);
        EXPECT_EQ(tokens.words(), c.tokens) << "query: " << c.query;
    }
}

TEST(Tokens, WipeEmptiesTheList) {
    Tokens tokens = make_tokens("secret words");
    tokens.wipe();
    EXPECT_TRUE(tokens.empty());
}

TEST(Unicode, InvalidBytesBecomeReplacementCharacters) {
    EXPECT_EQ(to_valid_utf8("ok"), "ok");
    // The literal is split so that the b is not read as a further hex digit of \xff.
    EXPECT_EQ(to_valid_utf8("a\xff"
                            "b"),
              "a\xEF\xBF\xBD"
              "b");
    EXPECT_EQ(to_valid_utf8("caf\xC3\xA9"), "caf\xC3\xA9");
    // A lead byte with nothing after it gives one replacement character.
    EXPECT_EQ(to_valid_utf8("\xC3"), "\xEF\xBF\xBD");
}

}  // namespace
}  // namespace sorvane
