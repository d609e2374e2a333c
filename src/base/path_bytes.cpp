/*
 * Carries paths of arbitrary bytes out as text and back again. Outgoing paths divide on UTF-8
 * validity: valid ones travel as they are, others as repaired text with an escaped form beside it.
 * Incoming paths are rebuilt by unescaping, and resolve_path_bytes also demands that the rebuilt
 * bytes show as the text that came with them. Ids follow the same split, marked by a prefix
 * instead of a second key.
 */
#include "path_bytes.hpp"

#include "unicode.hpp"

namespace sorvane {
namespace {

constexpr char HEX[] = "0123456789ABCDEF";
// Starts the id of a path that is not valid UTF-8; an absolute path never starts so.
constexpr std::string_view ID_PREFIX = "bytes:";

// Gives 0 to 15, or -1 for a character that is no hexadecimal digit. Lower case is accepted too,
// although append_escaped writes upper case.
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The length of the well-formed UTF-8 sequence at `at`, or 0 when the byte there starts none
// (the ranges of the Unicode standard's table of well-formed byte sequences).
std::size_t sequence_length(std::string_view bytes, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    // Only the second byte's range depends on the lead. The narrower limits below keep out
    // overlong forms (E0, F0), surrogates (ED) and values above U+10FFFF (F4).
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    // A sequence cut off by the end counts as ill-formed. This test must precede the reads below,
    // which would otherwise run past the view.
    if (at + length > bytes.size()) return 0;
    if (byte(at + 1) < low || byte(at + 1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) return 0;
    return length;
}

void append_escaped(std::string& out, unsigned char byte) {
    out.push_back('%');
    out.push_back(HEX[byte >> 4]);
    out.push_back(HEX[byte & 0x0F]);
}

}  // namespace

std::string escape_path_bytes(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + 8);
    std::size_t at = 0;
    while (at < bytes.size()) {
        const std::size_t length = sequence_length(bytes, at);
        // Escapes a single byte and tries again at the next one. The bytes 61 25 FF become
        // "a%25%FF"; escaping the percent sign itself keeps a name that really contains "%FF"
        // distinct from the byte FF.
        if (length == 0 || bytes[at] == '%') {
            append_escaped(out, static_cast<unsigned char>(bytes[at]));
            ++at;
            continue;
        }
        out.append(bytes.substr(at, length));
        at += length;
    }
    return out;
}

std::optional<std::string> unescape_path_bytes(std::string_view escaped) {
    std::string out;
    out.reserve(escaped.size());
    for (std::size_t at = 0; at < escaped.size(); ++at) {
        char c = escaped[at];
        if (c == '%') {
            // Both digits must be present: in "a%4" the sign is at 1, and 1 + 2 reaches the size
            // 3, so the form is refused.
            if (at + 2 >= escaped.size()) return std::nullopt;
            const int high = hex_value(escaped[at + 1]);
            const int low = hex_value(escaped[at + 2]);
            if (high < 0 || low < 0) return std::nullopt;
            c = static_cast<char>(high * 16 + low);
            // Moves to the second digit; the loop's own increment then passes it.
            at += 2;
        }
        // Tested after decoding, so it catches a raw NUL as well as one written "%00".
        if (c == '\0') return std::nullopt;
        out.push_back(c);
    }
    return out;
}

std::string path_text(std::string_view bytes) {
    return is_valid_utf8(bytes) ? std::string(bytes) : to_valid_utf8(bytes);
}

std::optional<std::string> exact_form_if_needed(std::string_view bytes) {
    if (is_valid_utf8(bytes)) return std::nullopt;
    return escape_path_bytes(bytes);
}

void put_path(Json& out, const char* key, const char* bytes_key, std::string_view bytes) {
    out[key] = path_text(bytes);
    if (auto exact = exact_form_if_needed(bytes)) out[bytes_key] = std::move(*exact);
}

std::string path_id(std::string_view bytes) {
    if (is_valid_utf8(bytes)) return std::string(bytes);
    return std::string(ID_PREFIX) + escape_path_bytes(bytes);
}

std::optional<std::string> path_of_id(std::string_view id) {
    // The prefix alone decides how an id is read: without it the id is taken literally, percent
    // signs included.
    if (!id.starts_with(ID_PREFIX)) return std::string(id);
    return unescape_path_bytes(id.substr(ID_PREFIX.size()));
}

std::optional<std::string> exact_path(const std::string& text,
                                      const std::optional<std::string>& escaped) {
    if (!escaped) return text;
    return unescape_path_bytes(*escaped);
}

std::optional<std::string> resolve_path_bytes(const std::string& text,
                                              const std::optional<std::string>& escaped,
                                              std::string& refusal) {
    if (!escaped) return text;
    auto bytes = unescape_path_bytes(*escaped);
    if (!bytes) {
        refusal = DAMAGED_EXACT_FORM;
        return std::nullopt;
    }
    // Compares the shown text, not the bytes: "a%FF" decodes to 61 FF, which matches only "a"
    // followed by U+FFFD.
    if (path_text(*bytes) != text) {
        refusal = MISMATCHED_EXACT_FORM;
        return std::nullopt;
    }
    return bytes;
}

}  // namespace sorvane
