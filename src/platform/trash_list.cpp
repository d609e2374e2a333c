// Listing the items of every trash, and the size of one item.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "base/unicode.hpp"
#include "folder_listing.hpp"
#include "trash.hpp"
#include "trash_dirs.hpp"
#include "trash_info.hpp"

namespace sorvane::platform {
namespace {

constexpr std::string_view INFO_SUFFIX = ".trashinfo";

bool ends_with_info_suffix(const std::string& name) {
    return name.size() > INFO_SUFFIX.size() &&
           name.compare(name.size() - INFO_SUFFIX.size(), INFO_SUFFIX.size(), INFO_SUFFIX) == 0;
}

struct OpenFolders {
    int info = -1;
    int files = -1;
};

// One info file and its item as an entry; nothing when either is missing or the info is unusable.
std::optional<BinEntry> read_entry(const TrashDir& dir, const OpenFolders& folders,
                                   const std::string& info_name) {
    const std::string stem = info_name.substr(0, info_name.size() - INFO_SUFFIX.size());
    struct stat item {};
    if (fstatat(folders.files, stem.c_str(), &item, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
    BinEntry entry;
    entry.id = dir.path + "/files/" + stem;
    auto text = read_info_file(folders.info, info_name);
    if (!text) return std::nullopt;
    auto info = parse_trash_info(*text);
    if (!info) return std::nullopt;
    // A volume's trash may only send its items back onto that volume.
    auto origin = resolve_origin(info->path, dir.volume_top, /*stay_inside=*/!dir.home);
    if (!origin) return std::nullopt;
    const auto slash = origin->rfind('/');
    entry.name = origin->substr(slash + 1);
    entry.origin_folder = slash == 0 ? "/" : origin->substr(0, slash);
    entry.deletion_time = info->deletion_time;
    if (!dir.home) entry.volume_top = dir.volume_top;
    entry.info_digest = info_digest(*text);
    entry.item_device = item.st_dev;
    entry.item_inode = item.st_ino;
    return entry;
}

Result<bool> read_trash_dir(const TrashDir& dir, std::vector<BinEntry>& out) {
    // A volume's info/ and files/ are never reached through a link (the home trash is the user's
    // own and may be).
    const auto follow = dir.home ? OpenFolder::Follow::Link : OpenFolder::Follow::NoLink;
    auto info = OpenFolder::open_if_present(dir.path + "/info", follow);
    if (!info)
        return fail("Could not read the Trash at " + to_valid_utf8(dir.path) + ": " + info.error());
    if (!*info) return true;
    std::vector<std::string> names;
    FolderListing listing(**info);
    FolderListing::Entry found;
    while (listing.next(found)) {
        std::string name = found.name;
        if (ends_with_info_suffix(name)) names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end());  // a steady order for items deleted in one second
    auto files = OpenFolder::open(dir.path + "/files", follow);
    if (!files) return true;  // no items, so no entries
    const OpenFolders folders{(*info)->descriptor(), files->descriptor()};
    for (const auto& name : names) {
        if (auto entry = read_entry(dir, folders, name)) out.push_back(std::move(*entry));
    }
    return true;
}

}  // namespace

Result<std::vector<BinEntry>> list_trash() {
    std::vector<BinEntry> entries;
    for (const auto& dir : existing_trash_dirs()) {
        auto read = read_trash_dir(dir, entries);
        // A volume's trash that cannot be read leaves that volume out; the home trash must be read.
        if (!read && dir.home) return Failure{read.error()};
    }
    return entries;
}

std::string origin_path(const BinEntry& entry) {
    return entry.origin_folder == "/" ? "/" + entry.name : entry.origin_folder + "/" + entry.name;
}

Result<ItemSize> trash_item_size(const std::string& id) {
    struct stat item {};
    if (lstat(id.c_str(), &item) != 0)
        return fail("Could not read the size of " + to_valid_utf8(id) +
                    " in the Trash: " + std::strerror(errno));
    ItemSize size;
    size.folder = S_ISDIR(item.st_mode);
    if (!size.folder) size.bytes = static_cast<std::uint64_t>(item.st_size);
    return size;
}

}  // namespace sorvane::platform
