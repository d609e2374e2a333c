#include <gtest/gtest.h>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <random>

#include "base/tokens.hpp"
#include "base/unicode.hpp"
#include "sources/files/ascii_finder.hpp"
#include "sources/files/walk_search.hpp"

namespace sorvane {
namespace {

// The obvious version: lower-case every path in full and look for every token.
std::vector<std::string> slow_matches(const std::vector<std::string>& paths, const Tokens& tokens,
                                      std::size_t take) {
    std::vector<std::string> found;
    for (const auto& path : paths) {
        if (found.size() >= take || tokens.empty()) break;
        std::string lowered = lower_utf8(path);
        bool all = true;
        for (const auto& token : tokens) all = all && lowered.find(token) != std::string::npos;
        if (all) found.push_back(path);
    }
    return found;
}

TEST(WalkSearch, MatchesLikeFullLowerCasingOfEveryPath) {
    // Pieces chosen to catch case folding mistakes: ASCII both cases, characters whose lower
    // case is ASCII (U+0130, U+212A Kelvin), final sigma, sharp s, accents.
    const std::vector<std::string> pieces = {
        "a",
        "B",
        "c",
        "R",
        "e",
        "P",
        "o",
        "r",
        "t",
        "/",
        ".",
        "_",
        "-",
        " ",
        "1",
        "k",
        "K",
        "I",
        "i",
        "SS",
        "\n",
        "\xC4\xB0",
        "\xE2\x84\xAA",
        "\xC3\xA9",
        "\xC3\x89",
        "\xCE\xA3",
        "\xCF\x82",
        "\xC3\x9F",
        "\xE2\x80\x8B",
    };
    const std::size_t ascii_pieces = 21;  // the pieces before U+0130 are plain ASCII
    std::mt19937 random(20261217);
    auto pick = [&](int min, int max, bool ascii_only = false) {
        std::string text;
        const int length = std::uniform_int_distribution<int>(min, max)(random);
        const std::size_t last = ascii_only ? ascii_pieces - 1 : pieces.size() - 1;
        for (int i = 0; i < length; ++i)
            text += pieces[std::uniform_int_distribution<std::size_t>(0, last)(random)];
        return text;
    };
    std::vector<std::string> paths;
    PathStore store;
    for (int i = 0; i < 30'000; ++i) {  // more than one chunk of bytes, mostly ASCII as on disk
        paths.push_back("/home/" + pick(4, 60, i % 5 != 0));
        store.append(paths.back());
    }
    ASSERT_GT(store.chunks().size(), 1u);
    for (int round = 0; round < 80; ++round) {
        std::string query = pick(1, 3);
        if (round % 3 == 0) query += " " + pick(1, 2);
        if (round % 7 == 0) query = "\xC4\xB0";  // a query that is one folding character
        Tokens tokens = make_tokens(query);
        const std::vector<std::string> all = slow_matches(paths, tokens, paths.size());
        for (std::size_t take : {std::size_t{1}, std::size_t{5}, paths.size()}) {
            std::vector<std::string> first(all.begin(), all.begin() + std::min(take, all.size()));
            ASSERT_EQ(matching_paths(store, tokens, take), first)
                << "query [" << query << "] take " << take;
        }
    }
}

TEST(WalkSearch, OnlyTwoCharactersLowerCaseIntoAscii) {
    // The ASCII fast path relies on this: apart from ASCII itself, only U+0130 and U+212A
    // produce ASCII bytes when lower-cased.
    std::vector<UChar32> found;
    for (UChar32 c = 0x80; c <= 0x10FFFF; ++c) {
        if (U_IS_SURROGATE(c)) continue;
        char bytes[4];
        int32_t length = 0;
        U8_APPEND_UNSAFE(bytes, length, c);
        std::string lowered = lower_utf8(std::string_view(bytes, static_cast<std::size_t>(length)));
        for (unsigned char byte : lowered)
            if (byte < 0x80) {
                found.push_back(c);
                break;
            }
    }
    EXPECT_EQ(found, (std::vector<UChar32>{0x0130, 0x212A}));
}

TEST(WalkSearch, FinderIgnoresAsciiCaseOnly) {
    struct Case {
        const char* needle;
        const char* text;
        std::size_t at;
    };
    const Case cases[] = {
        {"report", "/x/REPORT.txt", 3},
        {"report", "/x/rep0rt/report", 10},
        {"a", "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbA", 32},
        {"q3", "0123456789abcdefghijklmnopqrstuvwQ3", 33},
        {"@", "`@", 1},
        {"`", "@@@@@@@@@@@@@@@@@@@@@@@@", AsciiFinder::npos},
        {"[", "{{{{{{{{{{{{{{{{{{{{{{{{{[", 25},
        {"ab", "a", AsciiFinder::npos},
    };
    for (const auto& c : cases) {
        std::string text = c.text;
        EXPECT_EQ(AsciiFinder(c.needle).find(text.data(), text.size(), 0), c.at)
            << c.needle << " in " << c.text;
    }
}

}  // namespace
}  // namespace sorvane
