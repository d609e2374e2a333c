/*
 * Cuts a query into lower-cased words and tests whether a text holds them all, as plain substrings
 * in any order.
 */
#include "tokens.hpp"

#include "secure_zero.hpp"
#include "unicode.hpp"

namespace sorvane {

void Tokens::wipe() {
    secure_wipe(words_);
}

bool Tokens::all_in(std::string_view lowered) const {
    // With no tokens the loop does not run and any text matches.
    for (const auto& word : words_)
        if (lowered.find(word) == std::string_view::npos) return false;
    return true;
}

Tokens make_tokens(std::string_view query) {
    std::vector<std::string> words;
    words.reserve(MAX_TOKENS);
    for (std::string_view word : split_white_space(query)) {
        if (words.size() == MAX_TOKENS) break;
        std::string lowered;
        // A dropped word does not count towards the limit.
        if (!lower_utf8_into(word, lowered) || lowered.empty()) continue;
        words.push_back(std::move(lowered));
    }
    return Tokens(std::move(words));
}

}  // namespace sorvane
