// Putting trashed items back where they came from, never over anything.

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/unicode.hpp"
#include "trash.hpp"
#include "trash_info.hpp"

namespace sorvane::platform {
namespace {

RestoreFailure system_failure(const BinEntry& entry, const std::string& reason) {
    return RestoreFailure{RestoreFailure::Kind::System, origin_path(entry),
                          "Could not put “" + to_valid_utf8(entry.name) + "” back: " + reason};
}

// Origin paths are normalised when listed (no empty, "." or ".." elements), so equal text means
// equal elements.
std::optional<RestoreFailure> find_twins(const std::vector<BinEntry>& entries) {
    for (std::size_t i = 0; i < entries.size(); ++i) {
        for (std::size_t j = i + 1; j < entries.size(); ++j) {
            if (origin_path(entries[i]) == origin_path(entries[j]))
                return RestoreFailure{RestoreFailure::Kind::Twins, origin_path(entries[i]), ""};
        }
    }
    return std::nullopt;
}

std::optional<RestoreFailure> find_collision(const std::vector<BinEntry>& entries) {
    for (const auto& entry : entries) {
        struct stat there {};
        if (stat(origin_path(entry).c_str(), &there) == 0)
            return RestoreFailure{RestoreFailure::Kind::Collision, origin_path(entry), ""};
    }
    return std::nullopt;
}

// The item and its info file must still be the ones that were listed: another program may have
// restored it and trashed something else under the same name since.
std::optional<RestoreFailure> find_changed(const std::vector<BinEntry>& entries) {
    for (const auto& entry : entries) {
        struct stat item {};
        const auto text = read_info_file(info_path_of(entry.id));
        if (lstat(entry.id.c_str(), &item) != 0 || !text || *text != entry.info_text)
            return system_failure(entry, "it is no longer in the Trash as it was listed");
    }
    return std::nullopt;
}

// Where item `i`'s origin folder is now: an earlier item of the request that is a folder may bring
// it back (restoring a folder and then an item from inside it), and until then it is inside that
// item in the Trash, on the same file system.
std::string folder_before_restore(const std::vector<BinEntry>& entries, std::size_t i) {
    const std::string& folder = entries[i].origin_folder;
    std::size_t best = entries.size();
    std::size_t best_length = 0;
    for (std::size_t j = 0; j < i; ++j) {
        const std::string origin = origin_path(entries[j]);
        const bool inside = folder == origin || (folder.size() > origin.size() &&
                                                 folder.compare(0, origin.size(), origin) == 0 &&
                                                 folder[origin.size()] == '/');
        if (inside && origin.size() >= best_length) {
            best = j;
            best_length = origin.size();
        }
    }
    if (best == entries.size()) return folder;
    return entries[best].id + folder.substr(best_length);
}

// Every rename must be able to succeed before the first one runs, so that a request never stops
// half done: the origin folder is there (or an earlier item brings it back), may be written to,
// and is on the item's file system (a rename never copies). The reason is what the rename itself
// would have answered.
std::optional<RestoreFailure> find_unreachable(const std::vector<BinEntry>& entries) {
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const BinEntry& entry = entries[i];
        const std::string folder_path = folder_before_restore(entries, i);
        struct stat folder {};
        struct stat item {};
        if (stat(folder_path.c_str(), &folder) != 0)
            return system_failure(entry, std::strerror(errno));
        if (!S_ISDIR(folder.st_mode)) return system_failure(entry, std::strerror(ENOTDIR));
        if (access(folder_path.c_str(), W_OK | X_OK) != 0)
            return system_failure(entry, std::strerror(errno));
        if (lstat(entry.id.c_str(), &item) == 0 && item.st_dev != folder.st_dev)
            return system_failure(entry, std::strerror(EXDEV));
    }
    return std::nullopt;
}

}  // namespace

std::optional<RestoreFailure> restore_from_trash(const std::vector<BinEntry>& entries) {
    if (auto twins = find_twins(entries)) return twins;
    if (auto collision = find_collision(entries)) return collision;
    if (auto changed = find_changed(entries)) return changed;
    if (auto unreachable = find_unreachable(entries)) return unreachable;
    for (const auto& entry : entries) {
        const std::string origin = origin_path(entry);
        // No-replace: something that appeared at the origin since the checks stays untouched.
        if (renameat2(AT_FDCWD, entry.id.c_str(), AT_FDCWD, origin.c_str(), RENAME_NOREPLACE) !=
            0) {
            if (errno == EEXIST) return RestoreFailure{RestoreFailure::Kind::Collision, origin, ""};
            return system_failure(entry, std::strerror(errno));
        }
        unlink(info_path_of(entry.id).c_str());
    }
    return std::nullopt;
}

}  // namespace sorvane::platform
