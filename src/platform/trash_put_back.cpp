// Putting trashed items back where they came from, never over anything.

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/unicode.hpp"
#include "folder_listing.hpp"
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
        if (lstat(entry.id.c_str(), &item) != 0 || item.st_dev != entry.item_device ||
            item.st_ino != entry.item_inode || !text || info_digest(*text) != entry.info_digest)
            return system_failure(entry, "it is no longer in the Trash as it was listed");
    }
    return std::nullopt;
}

// `path` below `top`, as a relative path ("" for the top itself); nothing when it is not below.
std::optional<std::string> below(const std::string& top, const std::string& path) {
    if (top == "/") return path.size() > 1 ? path.substr(1) : std::string();
    if (path == top) return std::string();
    if (path.size() > top.size() && path.compare(0, top.size(), top) == 0 &&
        path[top.size()] == '/')
        return path.substr(top.size() + 1);
    return std::nullopt;
}

// Puts a volume's item back from inside the volume: its files/ folder and its origin folder are
// both reached from the volume's top without following a link or crossing onto another mount, so a
// planted link can neither bring in a file from elsewhere nor send one out. 0 or the errno.
// Whether `folder` can be opened from the volume's top that way: 0 or the errno.
int reach_on_volume(const std::string& volume_top, const std::string& folder) {
    auto top = OpenFolder::open(volume_top, OpenFolder::Follow::Link);
    const auto relative = below(volume_top, folder);
    if (!top || !relative) return EXDEV;
    return top->open_below(*relative) ? 0 : errno;
}

int rename_on_volume(const BinEntry& entry) {
    const auto slash = entry.id.rfind('/');
    const std::string files_folder = entry.id.substr(0, slash);
    const std::string item = entry.id.substr(slash + 1);
    auto top = OpenFolder::open(entry.volume_top, OpenFolder::Follow::Link);
    const auto files_relative = below(entry.volume_top, files_folder);
    const auto origin_relative = below(entry.volume_top, entry.origin_folder);
    if (!top || !files_relative || !origin_relative) return EXDEV;
    auto from = top->open_below(*files_relative);
    if (!from) return errno;
    auto to = top->open_below(*origin_relative);
    if (!to) return errno;
    if (renameat2(from->descriptor(), item.c_str(), to->descriptor(), entry.name.c_str(),
                  RENAME_NOREPLACE) != 0)
        return errno;
    return 0;
}

int rename_back(const BinEntry& entry) {
    if (!entry.volume_top.empty()) return rename_on_volume(entry);
    const std::string origin = origin_path(entry);
    if (renameat2(AT_FDCWD, entry.id.c_str(), AT_FDCWD, origin.c_str(), RENAME_NOREPLACE) != 0)
        return errno;
    return 0;
}

std::string reason_for(int error) {
    // RESOLVE_NO_SYMLINKS answers ELOOP, RESOLVE_NO_XDEV and RESOLVE_BENEATH EXDEV.
    if (error == ELOOP || error == EXDEV)
        return "its way back goes through a link or onto another drive, and a volume's items stay "
               "on their volume";
    return std::strerror(error);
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
        // A volume's item goes back only along a way with no link on it, as the rename will.
        if (!entry.volume_top.empty()) {
            if (const int error = reach_on_volume(entry.volume_top, folder_path); error != 0)
                return system_failure(entry, reason_for(error));
        }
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
        if (const int error = rename_back(entry); error != 0) {
            if (error == EEXIST) return RestoreFailure{RestoreFailure::Kind::Collision, origin, ""};
            return system_failure(entry, reason_for(error));
        }
        unlink(info_path_of(entry.id).c_str());
    }
    return std::nullopt;
}

}  // namespace sorvane::platform
