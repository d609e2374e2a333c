#include "token_needle.hpp"

#include <unicode/utf8.h>

#include "base/case_sources.hpp"

namespace sorvane {
namespace {

constexpr UChar32 REPLACEMENT_CHARACTER = 0xFFFD;

std::size_t shortest(const std::vector<std::string>& alternatives) {
    std::size_t length = std::string::npos;
    for (const auto& text : alternatives) length = std::min(length, text.size());
    return alternatives.empty() ? 0 : length;
}

// Longer shortest alternative first (fewer chance hits), then fewer alternatives.
bool tells_more(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    if (shortest(a) != shortest(b)) return shortest(a) > shortest(b);
    return a.size() < b.size();
}

}  // namespace

TokenNeedle token_needle(std::string_view token) {
    if (token.empty()) return TokenNeedle{{""}, true};
    const auto* bytes = reinterpret_cast<const uint8_t*>(token.data());
    const auto length = static_cast<int32_t>(token.size());
    std::vector<std::string> best;
    bool have_best = false;
    auto offer = [&](std::vector<std::string> alternatives) {
        if (alternatives.empty()) {  // a character no lower-cased text holds: nothing can match
            best.clear();
            have_best = true;
            return false;
        }
        if (!have_best || tells_more(alternatives, best)) best = std::move(alternatives);
        have_best = true;
        return true;
    };
    int32_t run_start = 0;  // start of the current stretch of characters that stand for themselves
    auto close_run = [&](int32_t end) {
        if (end > run_start)
            offer({std::string(token.substr(static_cast<std::size_t>(run_start),
                                            static_cast<std::size_t>(end - run_start)))});
    };
    for (int32_t i = 0; i < length;) {
        const int32_t start = i;
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
        if (c < 0) return TokenNeedle{{""}, false};  // not text: every path is checked in full
        if (c < 0x80) continue;
        if (c == REPLACEMENT_CHARACTER) {
            // Every byte that is not text shows as this, so a path's bytes need not hold it.
            close_run(start);
            run_start = i;
            continue;
        }
        std::vector<std::string> sources = lower_case_sources(static_cast<char32_t>(c));
        if (sources.size() == 1 &&
            sources.front() ==
                token.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start)))
            continue;
        close_run(start);
        if (!offer(std::move(sources))) return TokenNeedle{{}, false};
        run_start = i;
    }
    close_run(length);
    if (!have_best) return TokenNeedle{{""}, false};  // nothing but U+FFFD: check every path
    const bool whole = best.size() == 1 && best.front() == token;
    return TokenNeedle{std::move(best), whole};
}

}  // namespace sorvane
