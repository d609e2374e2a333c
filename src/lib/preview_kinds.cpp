/*
 * Sorts files into preview kinds by name alone, without opening them. The two lookups compare
 * exactly, so they need the lowered extension that preview_extension returns.
 */
#include "preview_kinds.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "base/unicode.hpp"

namespace sorvane {
namespace {

constexpr std::array<std::pair<std::string_view, const char*>, 8> IMAGE_TYPES{{
    {"png", "image/png"},
    {"jpg", "image/jpeg"},
    {"jpeg", "image/jpeg"},
    {"gif", "image/gif"},
    {"webp", "image/webp"},
    {"bmp", "image/bmp"},
    {"avif", "image/avif"},
    {"ico", "image/x-icon"},
}};

// The declared size must match the list: spare slots would be empty views, and those would match
// the empty extension of a name ending in a dot.
constexpr std::array<std::string_view, 34> NO_PREVIEW_EXT{
    "pdf", "doc", "docx", "xls", "xlsx", "ppt", "pptx", "odt", "ods", "odp",  "pages", "numbers",
    "key", "zip", "gz",   "tgz", "7z",   "rar", "xz",   "bz2", "dmg", "iso",  "mp4",   "mov",
    "mkv", "avi", "webm", "mp3", "wav",  "m4a", "flac", "ogg", "aac", "heic",
};

}  // namespace

std::optional<std::string> preview_extension(std::string_view path) {
    // Without a slash rfind gives npos, and adding 1 wraps it to 0, so the whole path is the name.
    std::string_view name = path.substr(path.rfind('/') + 1);
    std::size_t dot = name.rfind('.');
    // Neither "notes" nor ".bashrc" has an extension, while "archive.tar.gz" gives "gz".
    if (dot == std::string_view::npos || dot == 0) return std::nullopt;
    // Full Unicode lower-casing: a KELVIN SIGN, for one, lowers to an ASCII "k".
    std::string extension = to_valid_utf8(name.substr(dot + 1));
    if (is_ascii(extension)) {
        for (char& c : extension) c = ascii_lower(c);
        return extension;
    }
    return lower_utf8(extension);
}

const char* image_media_type(std::string_view extension) {
    for (const auto& [known, media_type] : IMAGE_TYPES)
        if (known == extension) return media_type;
    return nullptr;
}

bool is_no_preview_extension(std::string_view extension) {
    return std::find(NO_PREVIEW_EXT.begin(), NO_PREVIEW_EXT.end(), extension) !=
           NO_PREVIEW_EXT.end();
}

}  // namespace sorvane
