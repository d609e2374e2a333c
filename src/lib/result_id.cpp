/*
 * Turns a hit into one text, a mark followed by a JSON array of seven fields, and turns such a
 * text back into a hit. Writing passes each field through escaped and then dumps the array;
 * reading undoes the two layers in reverse, JSON first and then unescaped. The order of the fields
 * is a contract between result_id and hit_from_result_id, so a field added or moved in one must
 * change in the other.
 */
#include "result_id.hpp"

#include "base/json.hpp"
#include "base/unicode.hpp"

namespace sorvane {
namespace {

constexpr std::string_view ID_MARK = "sorvane:";

// Length of the well-formed UTF-8 sequence starting at `at`, or 0 when it is not one.
std::size_t sequence_length(std::string_view text, std::size_t at) {
    // Tries the shortest prefix first, so the length found covers a single character: "é" (C3 A9)
    // fails at 1 and matches at 2.
    for (std::size_t length = 1; length <= 4 && at + length <= text.size(); ++length)
        if (is_valid_utf8(text.substr(at, length))) return length;
    return 0;
}

std::string escaped(std::string_view bytes) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        // A literal "%" is escaped like a bad byte, so each "%" in the output starts an escape:
        // "50%" becomes "50%25".
        const std::size_t length = bytes[i] == '%' ? 0 : sequence_length(bytes, i);
        if (length == 0) {
            // A negative char would give a negative index into HEX.
            const auto byte = static_cast<unsigned char>(bytes[i]);
            out += '%';
            out += HEX[byte >> 4];
            out += HEX[byte & 15];
            ++i;
        } else {
            out.append(bytes.substr(i, length));
            i += length;
        }
    }
    return out;
}

// Takes upper-case digits only, as escaped writes them, so "%c3" is refused.
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<std::string> unescaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // Both digits must lie inside the text: in "a%4", i is 1 and the size 3, so it is refused.
        if (i + 2 >= text.size()) return std::nullopt;
        const int high = hex_value(text[i + 1]), low = hex_value(text[i + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return out;
}

Json optional_text(const std::optional<std::string>& value) {
    return value ? Json(escaped(*value)) : Json(nullptr);
}

// The index is not checked here; the caller has already made sure of seven fields.
std::optional<std::string> text_at(const Json& fields, std::size_t index) {
    if (!fields[index].is_string()) return std::nullopt;
    return unescaped(fields[index].get<std::string>());
}

// Null for an absent field; the outer nothing for a malformed one.
std::optional<std::optional<std::string>> optional_at(const Json& fields, std::size_t index) {
    if (fields[index].is_null()) return std::optional<std::string>();
    auto text = text_at(fields, index);
    if (!text) return std::nullopt;
    return std::optional<std::string>(std::move(*text));
}

}  // namespace

std::string result_id(const Hit& hit) {
    Json fields =
        Json::array({escaped(hit.s), escaped(hit.src), escaped(hit.n), escaped(hit.p),
                     optional_text(hit.k), optional_text(hit.url), optional_text(hit.id)});
    // dump throws on a string that is not UTF-8, which the escaping above rules out.
    return std::string(ID_MARK) + fields.dump();
}

std::optional<Hit> hit_from_result_id(std::string_view id) {
    if (!id.starts_with(ID_MARK)) return std::nullopt;
    id.remove_prefix(ID_MARK.size());
    // With exceptions off, bad JSON gives a discarded value, which is no array and so fails the
    // next check.
    Json fields = Json::parse(id, nullptr, /*allow_exceptions=*/false);
    if (!fields.is_array() || fields.size() != 7) return std::nullopt;
    Hit hit;
    auto s = text_at(fields, 0), src = text_at(fields, 1), n = text_at(fields, 2),
         p = text_at(fields, 3);
    auto k = optional_at(fields, 4), url = optional_at(fields, 5),
         trash_id = optional_at(fields, 6);
    // For k, url and trash_id this tests the outer optional: a null field passes and leaves the
    // hit's member empty.
    if (!s || !src || !n || !p || !k || !url || !trash_id) return std::nullopt;
    hit.s = std::move(*s);
    hit.src = std::move(*src);
    hit.n = std::move(*n);
    hit.p = std::move(*p);
    hit.k = std::move(*k);
    hit.url = std::move(*url);
    hit.id = std::move(*trash_id);
    return hit;
}

}  // namespace sorvane
