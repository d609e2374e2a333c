/*
 * Turns one path into the hit shown for it, from metadata read first, so an entry whose metadata
 * cannot be had yields nothing.
 */
#include "file_hit.hpp"

#include "base/path_bytes.hpp"
#include "platform/file_info.hpp"

namespace sorvane {

std::string last_component(const std::string& path) {
    // A path without a slash is its own name; "/home/a.txt" gives "a.txt", and a path that ends in
    // a slash gives an empty name.
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::optional<Hit> file_hit(const std::string& path) {
    const auto info = platform::path_metadata(path);
    if (!info) return std::nullopt;
    Hit hit;
    hit.n = path_text(last_component(path));
    hit.p = path_text(path);
    hit.pb = exact_form_if_needed(path);
    hit.s = "files";
    hit.src = "This computer";
    if (info->kind == platform::EntryKind::Folder) hit.k = "folder";
    if (info->kind == platform::EntryKind::File) hit.z = info->size;
    // Times before 1970 give no time at all; later ones are whole milliseconds, rounded down.
    if (info->modified_s >= 0) hit.t = info->modified_s * 1000 + info->modified_ns / 1'000'000;
    return hit;
}

}  // namespace sorvane
