#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "json.hpp"

namespace sorvane {

// A file name is bytes, and JSON carries only text. A path goes out as its text (ill-formed bytes
// shown as U+FFFD) under its usual key, and, only when that text is not the path's exact bytes,
// again in the escaped form below under a second key, which the page hands back untouched. The
// core acts on the escaped form when it is there and on the text's own bytes when it is not, so
// whatever comes back names one file.

// Every byte of a well-formed UTF-8 sequence is kept, except "%"; every other byte, "%" included,
// is written "%XX" with upper-case hexadecimal digits. Valid UTF-8 without "%" is unchanged.
std::string escape_path_bytes(std::string_view bytes);

// The bytes an escaped form stands for; nothing when a "%" is not followed by two hexadecimal
// digits, or when the bytes hold a NUL, which no path can.
std::optional<std::string> unescape_path_bytes(std::string_view escaped);

// The text shown for a path: its bytes with every ill-formed sequence replaced by U+FFFD.
std::string path_text(std::string_view bytes);

// Writes `bytes` under `key` as text and, when the text is not exact, escaped under `bytes_key`.
void put_path(Json& out, const char* key, const char* bytes_key, std::string_view bytes);

// The escaped form when a path's text is not its exact bytes; nothing otherwise.
std::optional<std::string> exact_form_if_needed(std::string_view bytes);

// An id made of a path: the path itself when it is valid UTF-8, else "bytes:" and its escaped form.
// Two paths that differ in any byte give two ids, since an absolute path never starts "bytes:".
std::string path_id(std::string_view bytes);

// The path an id made by path_id stands for; nothing when its escaped form is damaged.
std::optional<std::string> path_of_id(std::string_view id);

// The exact bytes of a path that went out as `text`, with `escaped` beside it when the text is not
// exact; nothing when the escaped form is damaged.
std::optional<std::string> exact_path(const std::string& text,
                                      const std::optional<std::string>& escaped);

inline constexpr const char* DAMAGED_EXACT_FORM =
    "That path's exact form is damaged, so it names no file.";
inline constexpr const char* MISMATCHED_EXACT_FORM =
    "That path's exact form does not match its text, so it names no file.";

// The bytes a path argument names: the text's own bytes, or the escaped form's bytes when one was
// sent, which must then show as that same text. A form that is damaged or shows as another text is
// refused with one of the sentences above rather than guessed at.
std::optional<std::string> resolve_path_bytes(const std::string& text,
                                              const std::optional<std::string>& escaped,
                                              std::string& refusal);

}  // namespace sorvane
