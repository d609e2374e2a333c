/*
 * Converts between a trashed item's origin and the text of its info file, and reads that file from
 * disk. For writing, format_trash_info joins the encoded path and the local date. For reading,
 * read_info_file yields the text, parse_trash_info takes the path and date out of it, and
 * resolve_origin makes that path absolute or refuses it. A malformed path gives nothing, while a
 * bad date only becomes 0.
 */
#include "trash_info.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

namespace sorvane::platform {
namespace {

bool kept_unescaped(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~' || c == '/';
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Takes exactly `digits` decimal digits, no sign or space, so a number that was read is never
// negative. The length check comes first and keeps the loop inside `text`.
bool read_number(std::string_view text, std::size_t at, std::size_t digits, int& out) {
    if (at + digits > text.size()) return false;
    out = 0;
    for (std::size_t i = at; i < at + digits; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        out = out * 10 + (text[i] - '0');
    }
    return true;
}

std::string_view trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    // Taking "\r" off the end lets a file with CRLF line ends parse like one with plain line
    // feeds.
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// Drops empty and "." elements but keeps "..", which resolve_origin must see to refuse: "a//./b"
// gives "a" and "b". The views point into the caller's text, which must outlive them.
std::vector<std::string_view> path_elements(std::string_view path) {
    std::vector<std::string_view> elements;
    while (!path.empty()) {
        const auto slash = path.find('/');
        auto element = path.substr(0, slash);
        if (!element.empty() && element != ".") elements.push_back(element);
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return elements;
}

}  // namespace

std::string percent_encode_path(std::string_view path) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(path.size());
    // Unsigned bytes keep both indexes between 0 and 15: 0xC3 gives digits[12] and digits[3], so
    // "%C3".
    for (unsigned char c : path) {
        if (kept_unescaped(c)) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(digits[c >> 4]);
            out.push_back(digits[c & 15]);
        }
    }
    return out;
}

std::optional<std::string> percent_decode_path(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out.push_back(text[i]);
            continue;
        }
        // Two characters must follow the "%": "%4" has size 2 and is refused, while "%41" has size
        // 3 and gives 4 * 16 + 1 = 65, "A".
        if (i + 2 >= text.size()) return std::nullopt;
        const int high = hex_value(text[i + 1]);
        const int low = hex_value(text[i + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        out.push_back(static_cast<char>(high * 16 + low));
        i += 2;
    }
    if (out.find('\0') != std::string::npos) return std::nullopt;
    return out;
}

std::string format_deletion_date(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    char text[80];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

std::optional<std::int64_t> parse_deletion_date(std::string_view text) {
    // With dashes: 2024-05-01T10:20:30 (19 characters); without: 20240501T10:20:30 (17).
    const bool dashed = text.size() == 19;
    if (!dashed && text.size() != 17) return std::nullopt;
    // The seconds end at time_at + 9, which is 10 + 9 = 19 with dashes and 8 + 9 = 17 without, so
    // the fixed indexes below stay inside the text.
    const std::size_t month_at = dashed ? 5 : 4, day_at = dashed ? 8 : 6, time_at = dashed ? 10 : 8;
    if (dashed && (text[4] != '-' || text[7] != '-')) return std::nullopt;
    if (text[time_at] != 'T' || text[time_at + 3] != ':' || text[time_at + 6] != ':')
        return std::nullopt;
    int year, month, day, hour, minute, second;
    if (!read_number(text, 0, 4, year) || !read_number(text, month_at, 2, month) ||
        !read_number(text, day_at, 2, day) || !read_number(text, time_at + 1, 2, hour) ||
        !read_number(text, time_at + 4, 2, minute) || !read_number(text, time_at + 7, 2, second))
        return std::nullopt;
    // The time needs no lower bounds, as read_number takes no sign; 60 lets a leap second through.
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60)
        return std::nullopt;
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    local.tm_isdst = -1;  // let the time zone say whether summer time applied
    const std::time_t when = std::mktime(&local);
    if (when == static_cast<std::time_t>(-1)) return std::nullopt;
    return static_cast<std::int64_t>(when);
}

// Encoding turns a line feed in a name into %0A, so a path cannot add lines of its own to the
// file.
std::string format_trash_info(std::string_view path_value, std::time_t deleted) {
    return "[Trash Info]\nPath=" + percent_encode_path(path_value) +
           "\nDeletionDate=" + format_deletion_date(deleted) + "\n";
}

std::optional<TrashInfo> parse_trash_info(std::string_view text) {
    bool in_group = false, seen_group = false;
    std::optional<std::string> path;
    std::optional<std::string_view> date;
    int path_lines = 0;
    while (!text.empty()) {
        const auto end = text.find('\n');
        const auto line = trim(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.empty() || line.front() == '#') continue;
        if (line.front() == '[') {
            in_group = line == "[Trash Info]";
            seen_group = seen_group || in_group;
            continue;
        }
        if (!in_group) continue;
        const auto equals = line.find('=');
        if (equals == std::string_view::npos) continue;
        const auto key = trim(line.substr(0, equals));
        const auto value = trim(line.substr(equals + 1));
        if (key == "Path") {
            // Counted before decoding, so a second Path= refuses the file even when one of them is
            // malformed.
            ++path_lines;
            path = percent_decode_path(value);
        } else if (key == "DeletionDate" && !date) {
            date = value;
        }
    }
    // Two Path= lines would let two tools disagree about where the item goes back to.
    if (!seen_group || path_lines != 1 || !path || path->empty()) return std::nullopt;
    TrashInfo info;
    info.path = std::move(*path);
    // The first DeletionDate= wins, and an unreadable one gives 0 without losing the item.
    if (date) info.deletion_time = parse_deletion_date(*date).value_or(0);
    return info;
}

std::optional<std::string> read_info_file(int folder_fd, const std::string& name) {
    // O_NOFOLLOW makes a final link fail to open, and O_NONBLOCK keeps a FIFO without a writer
    // from holding the call up.
    const int fd = openat(folder_fd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat info {};
    std::optional<std::string> text;
    // Asks the open descriptor, not the name, so the file that is checked is the one read. The
    // size limit also bounds the buffer.
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= MAX_INFO_BYTES) {
        std::string buffer(static_cast<std::size_t>(info.st_size), '\0');
        std::size_t filled = 0;
        while (filled < buffer.size()) {
            const ssize_t got = read(fd, buffer.data() + filled, buffer.size() - filled);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            filled += static_cast<std::size_t>(got);
        }
        buffer.resize(filled);
        text = std::move(buffer);
    }
    close(fd);
    return text;
}

std::optional<std::string> read_info_file(const std::string& path) {
    return read_info_file(AT_FDCWD, path);
}

std::uint64_t info_digest(std::string_view text) {
    std::uint64_t digest = 14695981039346656037ULL;
    // The order matters to FNV-1a: xor, then multiply, with overflow wrapping modulo 2^64.
    for (const unsigned char c : text) {
        digest ^= c;
        digest *= 1099511628211ULL;
    }
    return digest;
}

// Needs a path with a folder above the name's own: for "/t/files/a", `files` is "/t/files" and
// `trash` is "/t", which gives "/t/info/a.trashinfo".
std::string info_path_of(const std::string& id) {
    const auto slash = id.rfind('/');
    const std::string files = id.substr(0, slash);
    const std::string trash = files.substr(0, files.rfind('/'));
    return trash + "/info/" + id.substr(slash + 1) + ".trashinfo";
}

std::optional<std::string> resolve_origin(std::string_view path, const std::string& volume_top,
                                          bool stay_inside) {
    if (path.empty()) return std::nullopt;
    const bool absolute = path.front() == '/';
    // Tested before joining, because a relative "." would otherwise resolve to volume_top itself.
    if (path_elements(path).empty()) return std::nullopt;  // names no file below the top
    std::string joined = absolute ? std::string(path) : volume_top + "/" + std::string(path);
    const auto elements = path_elements(joined);
    if (elements.empty()) return std::nullopt;
    std::string origin;
    for (const auto element : elements) {
        // Refused, not resolved: ".." could climb out of volume_top. Without it a joined relative
        // path stays below the top, so only absolute ones are checked further down.
        if (element == "..") return std::nullopt;
        origin += '/';
        origin += element;
    }
    if (stay_inside && absolute) {
        // A top of "/" becomes "", so the slash tested is origin[0]. With "/mnt/usb", the origin
        // "/mnt/usbx/a" matches the first 8 characters but has "x" at index 8, so it is refused,
        // as is the top itself.
        const std::string top = volume_top == "/" ? "" : volume_top;
        if (origin.size() <= top.size() || origin.compare(0, top.size(), top) != 0 ||
            origin[top.size()] != '/')
            return std::nullopt;
    }
    return origin;
}

}  // namespace sorvane::platform
