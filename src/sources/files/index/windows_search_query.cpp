/*
 * Builds a Windows Search SQL statement from search tokens, with one parenthesised name-or-folder
 * test per token, joined by AND. Every token first passes through the pattern builder, which
 * escapes it character by character, so that wildcards match literally and a quote cannot end the
 * SQL string early.
 */
#include "windows_search_query.hpp"

#include <unicode/utf8.h>

#include <cstdint>

#include "base/secure_zero.hpp"

namespace sorvane {
namespace {

bool is_control(std::int32_t code_point) {
    return code_point < 32 || (code_point >= 127 && code_point <= 159);
}

void append_escaped(std::string& out, std::string_view character, std::int32_t code_point) {
    if (is_control(code_point)) return;
    // A bracketed wildcard stands for itself in LIKE, so the token 5%_a gives the pattern
    // %5[%][_]a%.
    if (character == "%" || character == "[" || character == "_") {
        out += '[';
        out += character;
        out += ']';
    } else if (character == "'") {
        out += "''";
    } else {
        out += character;
    }
}

}  // namespace

std::string like_pattern(std::string_view token) {
    std::string out = "%";
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(token.data());
    const auto length = static_cast<std::int32_t>(token.size());
    std::int32_t i = 0;
    while (i < length) {
        const std::int32_t start = i;
        UChar32 code_point;
        // This moves i past one whole character, so the bytes from start to i are copied together
        // and a multi-byte character is never split.
        U8_NEXT(bytes, i, length, code_point);
        // Tokens are valid UTF-8; a stray byte (code_point < 0) is carried over as it is.
        append_escaped(
            out, token.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start)),
            code_point < 0 ? 32 : code_point);
    }
    out += '%';
    return out;
}

std::string windows_search_query(const Tokens& tokens, std::size_t limit) {
    std::string query = "SELECT TOP " + std::to_string(4 * limit) +
                        " System.ItemPathDisplay FROM SYSTEMINDEX WHERE SCOPE='file:' AND ";
    bool first = true;
    for (const auto& token : tokens) {
        std::string pattern = like_pattern(token);
        if (!first) query += " AND ";
        first = false;
        query += "(System.ItemNameDisplay LIKE '";
        query += pattern;
        query += "' OR System.ItemFolderPathDisplay LIKE '";
        query += pattern;
        query += "')";
        // The query now has its own copy of the token's text, so this one is wiped before its
        // memory is released.
        secure_wipe(pattern);
    }
    return query;
}

}  // namespace sorvane
