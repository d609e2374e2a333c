/*
 * Turns the JSON arguments of one command into typed C++ values, or into a Failure whose text can
 * go back to the caller. Readers of needed keys start at required() and the others at optional();
 * each then checks the JSON type itself, with no conversion between types. The string readers
 * empty the shared object as they go, so a key should be read once. The path readers build on the
 * string readers, refuse NUL, and let resolve_path_bytes settle the final bytes.
 */
#include "args.hpp"

#include <cmath>

#include "path_bytes.hpp"
#include "secure_zero.hpp"

namespace sorvane {

// Scalars show their value, so 5 gives "integer `5`"; strings come quoted and escaped through
// dump(). Arrays and objects are only named, which keeps their contents out of the message.
std::string describe_json_type(const Json& value) {
    switch (value.type()) {
        case Json::value_t::null:
            return "null";
        case Json::value_t::boolean:
            return std::string("boolean `") + value.dump() + "`";
        case Json::value_t::string:
            return "string " + value.dump();
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
            return "integer `" + value.dump() + "`";
        case Json::value_t::number_float:
            return "floating point `" + value.dump() + "`";
        case Json::value_t::array:
            return "a sequence";
        case Json::value_t::object:
            return "a map";
        default:
            return "an unexpected value";
    }
}

Failure ArgReader::invalid(std::string_view key, std::string_view description) const {
    return fail("invalid args `" + std::string(key) + "` for command `" + command_ +
                "`: " + std::string(description));
}

// Arguments that are not an object count as having no keys. The pointer leads into the caller's
// JSON, so it lasts only while that value stays in place.
Json* ArgReader::optional(std::string_view key) {
    if (!args_.is_object()) return nullptr;
    auto found = args_.find(key);
    if (found == args_.end() || found->is_null()) return nullptr;
    return &*found;
}

Result<Json*> ArgReader::required(std::string_view key) {
    if (args_.is_object()) {
        auto found = args_.find(key);
        // An explicit null counts as present here, unlike in optional(): text() then reports
        // "invalid type: null" rather than a missing key.
        if (found != args_.end()) return &*found;
    }
    return fail("command " + command_ + " missing required key " + std::string(key));
}

Result<std::string> ArgReader::text(std::string_view key) {
    auto value = required(key);
    if (!value) return Failure{value.error()};
    if (!(*value)->is_string())
        return invalid(key, "invalid type: " + describe_json_type(**value) + ", expected a string");
    // Moving a short string copies its bytes; wipe what the move leaves behind in the object.
    std::string& held = (*value)->get_ref<std::string&>();
    std::string out = std::move(held);
    secure_wipe(held);
    return out;
}

Result<std::vector<std::string>> ArgReader::texts(std::string_view key) {
    auto value = required(key);
    if (!value) return Failure{value.error()};
    Json& list = **value;
    if (!list.is_array())
        return invalid(key, "invalid type: " + describe_json_type(list) + ", expected a sequence");
    std::vector<std::string> out;
    out.reserve(list.size());
    // Items move out one at a time, so ["a", 5] has already lost "a" when the 5 is refused.
    for (auto& item : list) {
        if (!item.is_string())
            return invalid(key,
                           "invalid type: " + describe_json_type(item) + ", expected a string");
        out.push_back(std::move(item.get_ref<std::string&>()));
    }
    return out;
}

// The outer Result carries a wrong type, the inner optional an absent key; an empty string still
// counts as given.
Result<std::optional<std::string>> ArgReader::optional_text(std::string_view key) {
    Json* value = optional(key);
    if (value == nullptr) return std::optional<std::string>();
    if (!value->is_string())
        return invalid(key, "invalid type: " + describe_json_type(*value) + ", expected a string");
    return std::optional<std::string>(std::move(value->get_ref<std::string&>()));
}

Result<std::optional<std::uint64_t>> ArgReader::optional_count(std::string_view key) {
    Json* value = optional(key);
    if (value == nullptr) return std::optional<std::uint64_t>();
    // The parser stores 3 as unsigned, -1 as signed and 2.0 as floating point, so only the first
    // passes. This test must precede the next one, because is_number_integer() is true for
    // unsigned values too.
    if (value->is_number_unsigned())
        return std::optional<std::uint64_t>(value->get<std::uint64_t>());
    if (value->is_number_integer() || value->is_number_float())
        return invalid(key, "invalid value: " + describe_json_type(*value) +
                                ", expected a non-negative whole number");
    return invalid(key, "invalid type: " + describe_json_type(*value) +
                            ", expected a non-negative whole number");
}

Result<bool> ArgReader::boolean(std::string_view key) {
    auto value = required(key);
    if (!value) return Failure{value.error()};
    if (!(*value)->is_boolean())
        return invalid(key,
                       "invalid type: " + describe_json_type(**value) + ", expected a boolean");
    // Only true and false get here; 0, 1 and "true" were refused above.
    return (*value)->get<bool>();
}

// An empty result means the path is acceptable; the refusal names the key but does not repeat the
// path.
std::optional<Failure> ArgReader::check_path(std::string_view key, std::string_view path) const {
    if (path.find('\0') == std::string_view::npos) return std::nullopt;
    return invalid(key, "a path cannot hold a NUL character");
}

Result<std::vector<std::string>> ArgReader::paths(std::string_view key) {
    auto out = texts(key);
    if (!out) return out;
    // One bad entry refuses the whole list.
    for (const auto& path : *out)
        if (auto refused = check_path(key, path)) return std::move(*refused);
    return out;
}

Result<std::string> ArgReader::path(std::string_view key, std::string_view bytes_key) {
    auto text_value = text(key);
    if (!text_value) return Failure{text_value.error()};
    if (auto refused = check_path(key, *text_value)) return std::move(*refused);
    // The text under `key` is needed and checked even when the escaped bytes are sent as well.
    auto escaped = optional_text(bytes_key);
    if (!escaped) return Failure{escaped.error()};
    std::string refusal;
    auto bytes = resolve_path_bytes(*text_value, *escaped, refusal);
    // This refusal goes out as worded by resolve_path_bytes, without the key and command that
    // invalid() adds.
    if (!bytes) return fail(refusal);
    return std::move(*bytes);
}

Result<std::optional<std::string>> ArgReader::optional_path(std::string_view key,
                                                            std::string_view bytes_key) {
    auto text_value = optional_text(key);
    if (!text_value) return Failure{text_value.error()};
    // Without the text the result is no path, and `bytes_key` is not looked at.
    if (!*text_value) return std::optional<std::string>();
    if (auto refused = check_path(key, **text_value)) return std::move(*refused);
    auto escaped = optional_text(bytes_key);
    if (!escaped) return Failure{escaped.error()};
    std::string refusal;
    auto bytes = resolve_path_bytes(**text_value, *escaped, refusal);
    if (!bytes) return fail(refusal);
    return std::optional<std::string>(std::move(*bytes));
}

}  // namespace sorvane
