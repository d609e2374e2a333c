#include <gtest/gtest.h>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <atomic>
#include <random>
#include <stdexcept>

#include "base/case_sources.hpp"
#include "base/ordered_scan.hpp"
#include "base/tokens.hpp"
#include "base/unicode.hpp"
#include "sources/files/ascii_finder.hpp"
#include "sources/files/token_needle.hpp"
#include "sources/files/walk_search.hpp"

namespace sorvane {
namespace {

// The obvious version: lower-case every path's text (bytes that are not UTF-8 shown as U+FFFD) in
// full and look for every token.
std::vector<std::string> slow_matches(const std::vector<std::string>& paths, const Tokens& tokens,
                                      std::size_t take) {
    std::vector<std::string> found;
    for (const auto& path : paths) {
        if (found.size() >= take || tokens.empty()) break;
        std::string lowered = lower_utf8(to_valid_utf8(path));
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
        "\xE1\xBA\x9E",  // capital sharp s
        "u\xCC\x88",     // u and a combining diaeresis (NFD)
        "\xC3\xBC",      // u with diaeresis (NFC)
        "\xC3\x9C",
        "\xCC\x87",  // combining dot above
        "\xC4\xB1",  // dotless i
        "\xCF\x83",
        "\xE2\x84\xA6",  // ohm sign, lower-cases to omega
        "\xCF\x89",
        "\xE6\x97\xA5",
        "\xE2\x84\xAB",  // angstrom sign
        "\xC3\xA5",
        "\xE9",          // Latin-1 e acute: not UTF-8, shows as U+FFFD
        "\xFF",          // never in UTF-8
        "\xE6\x97",      // a character cut short
        "\xEF\xBF\xBD",  // a real U+FFFD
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
        if (round % 7 == 0) query = "\xC4\xB0";       // a query that is one folding character
        if (round % 11 == 0) query = "\xEF\xBF\xBD";  // what a byte that is not UTF-8 shows as
        Tokens tokens = make_tokens(query);
        const std::vector<std::string> all = slow_matches(paths, tokens, paths.size());
        for (std::size_t take : {std::size_t{1}, std::size_t{5}, paths.size()}) {
            std::vector<std::string> first(all.begin(), all.begin() + std::min(take, all.size()));
            ASSERT_EQ(matching_paths(store, tokens, take), first)
                << "query [" << query << "] take " << take;
        }
    }
}

// Names that put the case rules to work, with letters that case folding treats specially, spread
// over many chunks so that the chunks are scanned on several threads and merged.
TEST(WalkSearch, CaseRulesMatchLikeFullLowerCasingAcrossChunks) {
    const std::vector<std::string> names = {
        "\xC4\xB0stanbul.txt",  // capital I with dot above
        "ISTANBUL.txt",
        "istanbul.txt",
        "\xC4\xB1stanbul.txt",  // dotless i
        "Stra\xC3\x9F"
        "e.md",  // sharp s
        "STRA\xE1\xBA\x9E"
        "E.md",  // capital sharp s
        "STRASSE.md",
        "\xE2\x84\xAA"
        "elvin.dat",  // Kelvin sign
        "Kelvin.dat",
        "M\xC3\xBCller.pdf",   // NFC
        "Mu\xCC\x88ller.pdf",  // NFD
        "MU\xCC\x88LLER.pdf",  // NFD, upper case
        "M\xC3\x9CLLER.pdf",
        "\xCE\x9F\xCE\x94\xCE\x9F\xCE\xA3 x.txt",  // final sigma
        "\xCE\xBF\xCE\xB4\xCE\xBF\xCF\x83.txt",
        "\xE2\x84\xA6"
        "mega.txt",  // ohm sign
        "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E report.txt",
        "plain report.txt",
        "Budget 2021.xlsx",
        "caf\xE9 report.bin",          // Latin-1: not UTF-8
        "caf\xEF\xBF\xBD report.bin",  // a real U+FFFD
        "Caf\xFF.bin",
    };
    std::vector<std::string> paths;
    PathStore store;
    for (int folder = 0; paths.size() < 120'000; ++folder) {
        const std::string prefix = "/home/user/folder " + std::to_string(folder) + "/";
        for (std::size_t n = 0; n < names.size(); ++n) {
            if ((folder + n) % 5 == 0) continue;  // the names are not evenly spread
            paths.push_back(prefix + names[n]);
            store.append(paths.back());
        }
    }
    ASSERT_GE(store.chunks().size(), 5u);
    const char* queries[] = {
        "\xC4\xB0stanbul",
        "istanbul",
        "ISTANBUL",
        "i\xCC\x87",
        "\xC4\xB1",
        "stra\xC3\x9F"
        "e",
        "STRA\xE1\xBA\x9E"
        "E",
        "\xC3\x9F",
        "strasse",
        "\xE2\x84\xAA",
        "kelvin",
        "\xE2\x84\xAA"
        "elvin dat",
        "m\xC3\xBCller",
        "M\xC3\x9CLLER",
        "mu\xCC\x88ller",
        "\xCC\x88",
        "\xCE\xBF\xCE\xB4\xCE\xBF\xCF\x82",
        "\xCE\xA3",
        "\xCF\x83 txt",
        "\xCF\x89",
        "\xE6\x97\xA5\xE6\x9C\xAC report",
        "report 7/",
        "budget 2021",
        "zzqx",
        "folder 1/ \xC3\xBC",
        "caf\xEF\xBF\xBD",
        "\xEF\xBF\xBD report",
        "CAF",
    };
    for (const char* query : queries) {
        Tokens tokens = make_tokens(query);
        const std::vector<std::string> all = slow_matches(paths, tokens, paths.size());
        for (std::size_t take : {std::size_t{1}, std::size_t{7}, std::size_t{1600}, paths.size()}) {
            std::vector<std::string> first(all.begin(), all.begin() + std::min(take, all.size()));
            ASSERT_EQ(matching_paths(store, tokens, take), first)
                << "query [" << query << "] take " << take;
        }
    }
}

TEST(WalkSearch, NeedlesAreWhatThePathMustHold) {
    struct Case {
        const char* token;
        std::vector<std::string> alternatives;
        bool whole_token;
    };
    const Case cases[] = {
        {"report", {"report"}, true},
        {"m\xC3\xBCller", {"ller"}, false},                                // the longest stretch
        {"\xE6\x97\xA5\xE6\x9C\xAC", {"\xE6\x97\xA5\xE6\x9C\xAC"}, true},  // no case
        {"stra\xC3\x9F"
         "e",
         {"stra"},
         false},
        {"\xC3\x9F", {"\xC3\x9F", "\xE1\xBA\x9E"}, false},              // sharp s, capital sharp s
        {"i\xCC\x87", {"\xC4\xB0", "\xCC\x87"}, false},                 // from U+0130 too
        {"\xCF\x83", {"\xCE\xA3", "\xCF\x83"}, false},                  // sigma
        {"\xCF\x82", {"\xCE\xA3", "\xCF\x82"}, false},                  // final sigma
        {"\xCF\x89", {"\xCE\xA9", "\xCF\x89", "\xE2\x84\xA6"}, false},  // omega, ohm sign
        {"\xE6\x97\xA5\xC3\xBC", {"\xE6\x97\xA5"}, false},
        {"\xC4\xB0", {}, false},  // U+0130 itself is never in lower-cased text
        {"\xC3", {""}, false},    // not UTF-8: every path is checked in full
        // U+FFFD also stands for any byte that is not UTF-8, which the path holds as itself.
        {"caf\xEF\xBF\xBD.bin", {".bin"}, false},
        {"\xEF\xBF\xBD", {""}, false},
    };
    for (const auto& c : cases) {
        const TokenNeedle needle = token_needle(c.token);
        EXPECT_EQ(needle.alternatives, c.alternatives) << c.token;
        EXPECT_EQ(needle.whole_token, c.whole_token) << c.token;
    }
}

TEST(WalkSearch, CaseSourcesCoverEveryLowerCasing) {
    // Every character lower-cased alone and after a letter: each character of the result names it
    // among its sources.
    for (UChar32 c = 0; c <= 0x10FFFF; ++c) {
        if (U_IS_SURROGATE(c) || !u_hasBinaryProperty(c, UCHAR_CHANGES_WHEN_LOWERCASED)) continue;
        char bytes[4];
        int32_t length = 0;
        U8_APPEND_UNSAFE(bytes, length, c);
        const std::string source(bytes, static_cast<std::size_t>(length));
        for (const std::string& lowered :
             {lower_utf8(source), lower_utf8("A" + source).substr(1)}) {
            const auto* text = reinterpret_cast<const uint8_t*>(lowered.data());
            const auto size = static_cast<int32_t>(lowered.size());
            for (int32_t i = 0; i < size;) {
                UChar32 target;
                U8_NEXT(text, i, size, target);
                const auto sources = lower_case_sources(static_cast<char32_t>(target));
                ASSERT_NE(std::find(sources.begin(), sources.end(), source), sources.end())
                    << std::hex << c << " -> " << target;
            }
        }
    }
}

TEST(OrderedScan, StopsAtTheFirstPrefixWithEnough) {
    struct Case {
        std::size_t parts, threads, wanted, expected;
    };
    // Part i finds i % 3 items: 0, 1, 2, 0, 1, 2, ...
    const Case cases[] = {
        {50, 4, 10, 11},                     // 0+1+2 three times, then 0 and 1: parts 0..10
        {50, 1, 3, 3},   {50, 8, 1000, 50},  // never enough: every part runs
        {0, 4, 1, 0},    {3, 4, 0, 0},
    };
    for (const auto& c : cases) {
        std::vector<std::atomic<int>> runs(c.parts);
        const std::size_t prefix = scan_in_order(c.parts, c.threads, c.wanted, [&](std::size_t i) {
            runs[i].fetch_add(1);
            return i % 3;
        });
        EXPECT_EQ(prefix, c.expected) << c.parts << " parts, wanted " << c.wanted;
        for (std::size_t i = 0; i < c.parts; ++i) {
            if (i < prefix) {
                EXPECT_EQ(runs[i].load(), 1) << i;
            }
            EXPECT_LE(runs[i].load(), 1) << i;
        }
    }
}

TEST(OrderedScan, APartThatThrowsIsThrownAgain) {
    EXPECT_THROW(scan_in_order(40, 4, 1000,
                               [](std::size_t i) -> std::size_t {
                                   if (i == 17) throw std::runtime_error("no memory");
                                   return 1;
                               }),
                 std::runtime_error);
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
