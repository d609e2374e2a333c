#include "request.hpp"

#include <optional>

namespace sorvane {
namespace {

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The code unit of a "\uXXXX" escape at `at` (pointing at the backslash), if there is one.
std::optional<unsigned> escaped_unit(std::string_view text, std::size_t at) {
    if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u') return std::nullopt;
    unsigned unit = 0;
    for (std::size_t i = at + 2; i < at + 6; ++i) {
        const int digit = hex_digit(text[i]);
        if (digit < 0) return std::nullopt;
        unit = unit * 16 + static_cast<unsigned>(digit);
    }
    return unit;
}

// The first "\uD800"-style escape of a surrogate that has no partner, as written; empty when none.
// Escaped backslashes are stepped over so "\\uD800" (a backslash, then text) is not taken for one.
std::string lone_surrogate(std::string_view text) {
    for (std::size_t at = 0; at + 1 < text.size(); ++at) {
        if (text[at] != '\\') continue;
        const auto unit = escaped_unit(text, at);
        if (!unit) {
            ++at;  // the escaped character, whatever it is
            continue;
        }
        const bool high = *unit >= 0xD800 && *unit <= 0xDBFF;
        const bool low = *unit >= 0xDC00 && *unit <= 0xDFFF;
        if (high) {
            const auto next = escaped_unit(text, at + 6);
            if (next && *next >= 0xDC00 && *next <= 0xDFFF) {
                at += 11;
                continue;
            }
        }
        if (high || low) return std::string(text.substr(at, 6));
        at += 5;
    }
    return {};
}

// The reader's own description without its internal prefix, and without the text it last read,
// which would echo part of what the user typed.
std::string reader_description(const std::string& what) {
    std::string out = what;
    const auto bracket = out.find("] ");
    if (out.starts_with("[json.exception.") && bracket != std::string::npos)
        out.erase(0, bracket + 2);
    const auto last_read = out.find("; last read:");
    if (last_read != std::string::npos) out.erase(last_read);
    return out;
}

Failure not_json(std::string_view text, const std::string& what) {
    const std::string surrogate = lone_surrogate(text);
    if (!surrogate.empty())
        return fail("the request holds " + surrogate +
                    ", half of a UTF-16 surrogate pair without its other half, which is no "
                    "character: text must be valid Unicode");
    return fail("the request is not valid JSON: " + reader_description(what));
}

// How deep arrays and objects may nest. A real request goes four deep (cleanup_trash's items);
// the JSON library copies and frees nested values by recursion, so a hostile request must not
// reach it with a hundred thousand levels.
constexpr std::size_t MAX_NESTING = 32;

// Whether arrays and objects nest deeper than MAX_NESTING outside strings.
bool nests_too_deep(std::string_view text) {
    std::size_t depth = 0;
    bool in_string = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (in_string) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                in_string = false;
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            if (++depth > MAX_NESTING) return true;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return false;
}

bool is_flat_id(const Json& id) {
    return id.is_null() || id.is_number() || id.is_string();
}

}  // namespace

Result<Request> decode_request(std::string_view text) {
    if (nests_too_deep(text))
        return fail("the request nests arrays or objects more than " + std::to_string(MAX_NESTING) +
                    " levels deep");
    Json parsed;
    try {
        parsed = Json::parse(text);
    } catch (const Json::exception& error) {
        // A syntax error, or a number too large for any C++ number type ("1e400").
        return not_json(text, error.what());
    }
    if (!parsed.is_object()) return fail("a request must be a JSON object with a string \"cmd\"");
    Request request;
    if (auto id = parsed.find("id"); id != parsed.end()) {
        if (!is_flat_id(*id)) return fail("a request's \"id\" must be a number, a string or null");
        request.id = std::move(*id);
    }
    auto command = parsed.find("cmd");
    if (command == parsed.end() || !command->is_string())
        return fail("a request must be a JSON object with a string \"cmd\"");
    request.command = std::move(command->get_ref<std::string&>());
    auto args = parsed.find("args");
    request.args = args == parsed.end() ? Json::object() : std::move(*args);
    return request;
}

}  // namespace sorvane
