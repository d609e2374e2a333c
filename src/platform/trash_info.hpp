#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

// The .trashinfo file: its text, its percent-encoded Path= and its local-time DeletionDate.
namespace sorvane::platform {

// Escapes every byte but letters, digits, "-._~" and "/" as %XX, as URLs do.
std::string percent_encode_path(std::string_view path);
// Decodes %XX escapes; nothing for a malformed escape or an escaped NUL.
std::optional<std::string> percent_decode_path(std::string_view text);

// "YYYY-MM-DDThh:mm:ss" in local time.
std::string format_deletion_date(std::time_t when);
// Reads both "YYYY-MM-DDThh:mm:ss" and "YYYYMMDDThh:mm:ss" as local time; nothing when malformed.
std::optional<std::int64_t> parse_deletion_date(std::string_view text);

std::string format_trash_info(std::string_view path_value, std::time_t deleted);

struct TrashInfo {
    std::string path;                // decoded Path=, absolute or relative
    std::int64_t deletion_time = 0;  // 0 when missing or unreadable
};

// Nothing when the text has no [Trash Info] group, no Path=, two of them, or a bad one.
std::optional<TrashInfo> parse_trash_info(std::string_view text);

// The text of an info file: a plain file (not a link, not a pipe) of at most MAX_INFO_BYTES.
// Its longest honest form is a Path= of 4096 bytes, every one percent-encoded, and a date.
inline constexpr long MAX_INFO_BYTES = 16L * 1024;
std::optional<std::string> read_info_file(const std::string& path);
// The same, for `name` inside the open folder `folder_fd`.
std::optional<std::string> read_info_file(int folder_fd, const std::string& name);

// A 64-bit digest of an info file's text (FNV-1a), to tell a changed file from the one listed.
std::uint64_t info_digest(std::string_view text);

// The info file that belongs to the item `id` (".../files/NAME" gives ".../info/NAME.trashinfo").
std::string info_path_of(const std::string& id);

// The absolute, normalised origin of a decoded Path=. Relative paths are joined to `volume_top`.
// Nothing for a path with a ".." element, one that names no file, or, when `stay_inside` is set,
// an absolute one outside `volume_top`.
std::optional<std::string> resolve_origin(std::string_view path, const std::string& volume_top,
                                          bool stay_inside);

}  // namespace sorvane::platform
