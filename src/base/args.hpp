#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json.hpp"
#include "result.hpp"

namespace sorvane {

// Reads one command's arguments from its JSON object, with the bridge's failure texts. Strings are
// moved out of the object, so a query's text is held in one place only.
class ArgReader {
  public:
    ArgReader(std::string_view command, Json& args) : command_(command), args_(args) {}

    Result<std::string> text(std::string_view key);
    Result<std::vector<std::string>> texts(std::string_view key);
    Result<std::optional<std::string>> optional_text(std::string_view key);
    Result<std::optional<std::uint64_t>> optional_count(std::string_view key);
    Result<bool> boolean(std::string_view key);
    // A path: the text under `key`, or the exact bytes escaped under `bytes_key` when it is sent
    // (see path_bytes.hpp); a form that does not name exactly one file is refused, and so is a
    // NUL character, since the system would end the path there and act on a shorter one
    // ("/etc/passwd\0.png" is "/etc/passwd").
    Result<std::string> path(std::string_view key, std::string_view bytes_key);
    Result<std::optional<std::string>> optional_path(std::string_view key,
                                                     std::string_view bytes_key);
    // Texts that name files (ids of Trash items): as texts(), but a NUL character is refused.
    Result<std::vector<std::string>> paths(std::string_view key);
    // The refusal of a path inside a record argument (`key`) that holds a NUL character.
    std::optional<Failure> check_path(std::string_view key, std::string_view path) const;

    // The raw value of a required key, for records that decode themselves.
    Result<Json*> required(std::string_view key);
    // The raw value of an optional key; null when absent or null.
    Json* optional(std::string_view key);

    Failure invalid(std::string_view key, std::string_view description) const;
    const std::string& command() const { return command_; }

  private:
    std::string command_;
    Json& args_;
};

// "found a string" style description of a JSON value, for mismatch texts.
std::string describe_json_type(const Json& value);

}  // namespace sorvane
