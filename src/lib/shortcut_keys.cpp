/*
 * Rewrites a desktop's shortcut text as key names with single spaces between them. key_words cuts
 * the text in one pass and sends each finished word through key_name, and shortcut_keys_label
 * joins the results.
 */
#include "shortcut_keys.hpp"

#include <array>
#include <utility>
#include <vector>

namespace sorvane {
namespace {

char ascii_lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

char ascii_upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Every spelling of a modifier the desktops use, and the one the page shows.
constexpr std::array<std::pair<std::string_view, std::string_view>, 12> KEY_NAMES{{
    {"ctrl", "Ctrl"},
    {"control", "Ctrl"},
    {"primary", "Ctrl"},
    {"shift", "Shift"},
    {"alt", "Alt"},
    {"mod1", "Alt"},
    {"super", "Super"},
    {"logo", "Super"},
    {"meta", "Super"},
    {"mod4", "Super"},
    {"space", "Space"},
    {"plus", "+"},
}};

// The word must not be empty, because its first character is read; finish skips empty ones. A word
// outside KEY_NAMES only has its first letter raised: "k" becomes "K".
std::string key_name(std::string_view word) {
    std::string lower;
    for (char c : word) lower += ascii_lower(c);
    for (const auto& [spelling, shown] : KEY_NAMES)
        if (lower == spelling) return std::string(shown);
    std::string shown(word);
    shown[0] = ascii_upper(shown[0]);
    return shown;
}

// Splits at '+' and white space, and takes "<Name>" as "Name+". A '+' where a key is expected
// ("Ctrl++") is the plus key itself.
std::vector<std::string> key_words(std::string_view description) {
    std::vector<std::string> words;
    std::string word;
    bool expect_key = true;
    auto finish = [&] {
        if (!word.empty()) words.push_back(key_name(word));
        word.clear();
    };
    for (char c : description) {
        // In "Ctrl++" the letters clear expect_key, the first '+' ends "Ctrl" and sets it again,
        // and the second '+' lands here as the key.
        if (c == '+' && expect_key && word.empty()) {
            words.emplace_back("+");
            expect_key = false;
        } else if (c == '+' || c == '<' || c == '>') {
            finish();
            expect_key = true;
        } else if (is_space(c)) {
            // Leaves expect_key alone, so the '+' in "Ctrl + K" is still a separator.
            finish();
        } else {
            word += c;
            expect_key = false;
        }
    }
    // The last word may have no separator after it.
    finish();
    return words;
}

}  // namespace

std::optional<std::string> shortcut_keys_label(std::string_view description) {
    std::string label;
    for (const std::string& word : key_words(description)) {
        if (!label.empty()) label += ' ';
        label += word;
    }
    if (label.empty()) return std::nullopt;
    return label;
}

}  // namespace sorvane
