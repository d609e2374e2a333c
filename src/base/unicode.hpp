#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace sorvane {

// Full Unicode lower-casing in the root locale (final sigma included). Input must be valid UTF-8.
std::string lower_utf8(std::string_view text);

// Lower-cases into `out`, reusing its buffer; returns false when ICU refuses the text.
bool lower_utf8_into(std::string_view text, std::string& out);

// Lower-cases a path's text: its bytes with ill-formed sequences shown as U+FFFD, so a name that is
// not UTF-8 is matched by the same words as the text the user sees for it.
bool lower_path_into(std::string_view bytes, std::string& out);

// Splits at every character with the White_Space property, dropping empty words. The words are
// views into `text`, so splitting leaves no copies of it behind.
std::vector<std::string_view> split_white_space(std::string_view text);

// Replaces every ill-formed sequence with U+FFFD, so bytes from disk become valid text.
std::string to_valid_utf8(std::string_view bytes);

bool is_ascii(std::string_view text);

// The text without the White_Space characters at either end.
std::string_view trim_white_space(std::string_view text);

// True when the bytes are well-formed UTF-8 throughout.
bool is_valid_utf8(std::string_view text);

// Byte-wise lower-casing of A-Z only.
inline char ascii_lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

}  // namespace sorvane
