#include "folder_listing.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace sorvane::platform {
namespace {

constexpr unsigned METADATA_MASK = STATX_TYPE | STATX_SIZE | STATX_MTIME | STATX_MNT_ID;

// The mount id where the kernel reports one; else the device number, which is right everywhere but
// on btrfs subvolumes.
std::uint64_t mount_of(const struct statx& info) {
    if (info.stx_mask & STATX_MNT_ID) return info.stx_mnt_id;
    return (static_cast<std::uint64_t>(info.stx_dev_major) << 32) | info.stx_dev_minor;
}

FolderListing::Kind kind_of_mode(unsigned mode) {
    if (S_ISREG(mode)) return FolderListing::Kind::File;
    if (S_ISDIR(mode)) return FolderListing::Kind::Folder;
    if (S_ISLNK(mode)) return FolderListing::Kind::Link;
    return FolderListing::Kind::Other;
}

FolderListing::Kind kind_of_dirent(unsigned char type) {
    switch (type) {
        case DT_REG:
            return FolderListing::Kind::File;
        case DT_DIR:
            return FolderListing::Kind::Folder;
        case DT_LNK:
            return FolderListing::Kind::Link;
        case DT_UNKNOWN:
            return FolderListing::Kind::Unknown;
        default:
            return FolderListing::Kind::Other;
    }
}

}  // namespace

FolderListing::FolderListing(const std::string& path, bool follow_link,
                             std::optional<std::uint64_t> expected_mount) {
    const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (follow_link ? 0 : O_NOFOLLOW);
    fd_ = open(path.c_str(), flags);
    if (fd_ < 0) return;
    struct statx info {};
    if (statx(fd_, "", AT_EMPTY_PATH, STATX_MNT_ID, &info) != 0 ||
        (expected_mount && mount_of(info) != *expected_mount)) {
        close(fd_);
        fd_ = -1;
        return;
    }
    mount_id_ = mount_of(info);
    dir_ = fdopendir(fd_);
    if (dir_ == nullptr) {
        close(fd_);
        fd_ = -1;
    }
}

FolderListing::~FolderListing() {
    if (dir_ != nullptr) {
        closedir(dir_);  // closes fd_ too
    } else if (fd_ >= 0) {
        close(fd_);
    }
}

bool FolderListing::next(Entry& entry) {
    if (dir_ == nullptr) return false;
    while (const dirent* found = readdir(dir_)) {
        const char* name = found->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
        entry.name = name;
        entry.kind = kind_of_dirent(found->d_type);
        return true;
    }
    return false;
}

std::optional<FolderListing::Metadata> FolderListing::metadata(const Entry& entry) const {
    struct statx info {};
    if (statx(fd_, entry.name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT | AT_STATX_DONT_SYNC,
              METADATA_MASK, &info) != 0)
        return std::nullopt;
    Metadata out;
    out.kind = kind_of_mode(info.stx_mode);
    out.mount_point = mount_of(info) != mount_id_ ||
                      (info.stx_attributes & (STATX_ATTR_MOUNT_ROOT | STATX_ATTR_AUTOMOUNT)) != 0;
    out.size = info.stx_size;
    out.modified_s = info.stx_mtime.tv_sec;
    out.modified_ns = info.stx_mtime.tv_nsec;
    return out;
}

}  // namespace sorvane::platform
