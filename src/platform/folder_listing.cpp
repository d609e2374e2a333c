/*
 * Opens folders by descriptor and reads their entries, keeping steps below an open folder on its
 * mount and off symbolic links. An OpenFolder owns its descriptor and remembers its mount;
 * open_child and open_below start from that descriptor, and metadata compares an entry's mount
 * with the remembered one. FolderListing reads through the descriptor the folder gives it: refill
 * loads a buffer of records and next hands them out one at a time.
 */
#include "folder_listing.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <system_error>

namespace sorvane::platform {
namespace {

// Big enough that most folders come in one read.
constexpr std::size_t LISTING_BUFFER_BYTES = std::size_t{32} * 1024;
constexpr unsigned METADATA_MASK = STATX_TYPE | STATX_SIZE | STATX_MTIME | STATX_MNT_ID;

// The mount id where the kernel reports one; else the device number, which is right everywhere but
// on btrfs subvolumes.
std::uint64_t mount_of(const struct statx& info) {
    // stx_mask tells which fields the kernel really filled in, so asking for the id is not enough
    // to use it.
    if (info.stx_mask & STATX_MNT_ID) return info.stx_mnt_id;
    // Device 8:1 gives 0x800000001; the cast widens the major number before the shift moves it
    // past 32 bits.
    return (static_cast<std::uint64_t>(info.stx_dev_major) << 32) | info.stx_dev_minor;
}

EntryKind kind_of_dirent(unsigned char type) {
    switch (type) {
        case DT_REG:
            return EntryKind::File;
        case DT_DIR:
            return EntryKind::Folder;
        case DT_LNK:
            return EntryKind::Link;
        // Some file systems report no type here. Unknown keeps that apart from Other, so a caller
        // can tell when metadata is still needed.
        case DT_UNKNOWN:
            return EntryKind::Unknown;
        default:
            return EntryKind::Other;
    }
}

bool is_dot_or_dot_dot(const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

constexpr int FOLDER_FLAGS = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

}  // namespace

// Takes over `fd` whatever the outcome: a failed look closes it, so callers must not close it
// again.
std::optional<OpenFolder> OpenFolder::adopt(int fd) {
    struct statx info {};
    if (statx(fd, "", AT_EMPTY_PATH, STATX_MNT_ID, &info) != 0) {
        close(fd);
        return std::nullopt;
    }
    return OpenFolder(fd, mount_of(info));
}

int OpenFolder::open_descriptor(const std::string& path, Follow follow) {
    // O_NOFOLLOW concerns only the last name; links in the folders above it are followed either
    // way.
    return ::open(path.c_str(), FOLDER_FLAGS | (follow == Follow::Link ? 0 : O_NOFOLLOW));
}

Result<OpenFolder> OpenFolder::open(const std::string& path, Follow follow) {
    auto folder = open_if_present(path, follow);
    if (!folder) return Failure{folder.error()};
    // Absence arrives as an empty optional inside a successful result, so it needs this second
    // test to become a failure.
    if (!*folder) return fail(std::generic_category().message(ENOENT));
    return std::move(**folder);
}

Result<std::optional<OpenFolder>> OpenFolder::open_if_present(const std::string& path,
                                                              Follow follow) {
    const int fd = open_descriptor(path, follow);
    // Only ENOENT counts as absence; a refused permission or a name that is no folder is a
    // failure.
    if (fd < 0 && errno == ENOENT) return std::optional<OpenFolder>();
    if (fd < 0) return fail(std::generic_category().message(errno));
    auto folder = adopt(fd);
    if (!folder) return fail(std::generic_category().message(errno));
    return folder;
}

OpenFolder::OpenFolder(OpenFolder&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), mount_id_(other.mount_id_) {}

OpenFolder& OpenFolder::operator=(OpenFolder&& other) noexcept {
    // Without this test, a self-move would close the descriptor it is meant to keep.
    if (this != &other) {
        if (fd_ >= 0) close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        mount_id_ = other.mount_id_;
    }
    return *this;
}

OpenFolder::~OpenFolder() {
    if (fd_ >= 0) close(fd_);
}

std::optional<OpenFolder> OpenFolder::open_child(const char* name) const {
    // The kernel itself refuses a link or another mount here, so the child's mount is this one's
    // and need not be asked for: one call per folder instead of two.
    open_how how{};
    how.flags = FOLDER_FLAGS | O_NOFOLLOW;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_XDEV | RESOLVE_NO_MAGICLINKS;
    const long opened = syscall(SYS_openat2, fd_, name, &how, sizeof how);
    if (opened >= 0) return OpenFolder(static_cast<int>(opened), mount_id_);
    // ENOSYS: a kernel before 5.6; EPERM: a sandbox that filters the call. Anything else is the
    // answer about this name.
    if (errno != ENOSYS && errno != EPERM) return std::nullopt;
    // openat cannot refuse another mount, so on this route adopt asks for the child's mount and it
    // is compared below.
    const int fd = openat(fd_, name, FOLDER_FLAGS | O_NOFOLLOW);
    if (fd < 0) return std::nullopt;
    auto child = adopt(fd);
    if (!child) return std::nullopt;
    if (child->mount_id_ != mount_id_) {
        // The same error that RESOLVE_NO_XDEV gives, so both routes answer alike.
        errno = EXDEV;
        return std::nullopt;
    }
    return child;
}

// Tries the whole path in one openat2 call; where that call is not available, walks it name by
// name through open_child, which repeats the link and mount checks at each step.
std::optional<OpenFolder> OpenFolder::open_below(std::string_view relative) const {
    const std::string path = relative.empty() ? std::string(".") : std::string(relative);
    // The walk below skips empty names, so it would take "/etc" for "etc" inside this folder.
    if (path.front() == '/') {
        errno = EINVAL;
        return std::nullopt;
    }
    open_how how{};
    // RESOLVE_NO_SYMLINKS refuses a link anywhere, the last name included, with ELOOP.
    how.flags = FOLDER_FLAGS;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_XDEV | RESOLVE_NO_MAGICLINKS;
    const long fd = syscall(SYS_openat2, fd_, path.c_str(), &how, sizeof how);
    if (fd >= 0) {
        auto below = adopt(static_cast<int>(fd));
        if (below && below->mount_id_ != mount_id_) {
            errno = EXDEV;
            return std::nullopt;
        }
        return below;
    }
    // ENOSYS: a kernel before 5.6; EPERM: a sandbox that filters the call. Anything else is the
    // answer about this path.
    if (errno != ENOSYS && errno != EPERM) return std::nullopt;
    std::optional<OpenFolder> at;
    std::size_t start = 0;
    // For "a//b" the names are "a", an empty one that is skipped, and "b"; `start` then becomes 5,
    // past the size of 4, and the loop ends.
    while (start < path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        const std::string name = path.substr(start, end - start);
        start = end + 1;
        if (name.empty() || name == ".") continue;
        // Refused even in "a/..", which would end up back inside: opened as a name, it could climb
        // out of this folder.
        if (name == "..") {
            errno = EXDEV;
            return std::nullopt;
        }
        auto next = (at ? *at : *this).open_child(name.c_str());
        if (!next) return std::nullopt;
        // The assignment closes the folder one level up, so a deep path does not pile up
        // descriptors.
        at = std::move(next);
    }
    if (!at) return adopt(openat(fd_, ".", FOLDER_FLAGS));  // "." or "./.": this folder again
    return at;
}

std::optional<EntryMetadata> OpenFolder::metadata(const char* name) const {
    struct statx info {};
    // AT_STATX_DONT_SYNC accepts attributes the system has cached, which can spare a network file
    // system a trip to its server at the price of slightly old figures.
    if (statx(fd_, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT | AT_STATX_DONT_SYNC, METADATA_MASK,
              &info) != 0)
        return std::nullopt;
    EntryMetadata out;
    out.kind = kind_of_mode(info.stx_mode);
    // An automount not yet triggered may still share this folder's mount, so the attributes are
    // checked as well as the id.
    out.mount_point = mount_of(info) != mount_id_ ||
                      (info.stx_attributes & (STATX_ATTR_MOUNT_ROOT | STATX_ATTR_AUTOMOUNT)) != 0;
    out.size = info.stx_size;
    out.modified_s = info.stx_mtime.tv_sec;
    out.modified_ns = info.stx_mtime.tv_nsec;
    return out;
}

FolderListing::FolderListing(const OpenFolder& folder)
    : fd_(folder.descriptor()), buffer_(new char[LISTING_BUFFER_BYTES]) {}

bool FolderListing::refill() {
    if (ended_) return false;
    for (;;) {
        const ssize_t got = getdents64(fd_, buffer_.get(), LISTING_BUFFER_BYTES);
        if (got < 0 && errno == EINTR) continue;
        // Zero marks the end of the folder. An error ends the listing too, and `ended_` keeps
        // later calls from reading again.
        if (got <= 0) {
            ended_ = true;
            return false;
        }
        filled_ = static_cast<std::size_t>(got);
        at_ = 0;
        return true;
    }
}

bool FolderListing::next(Entry& entry) {
    for (;;) {
        if (at_ >= filled_ && !refill()) return false;
        const auto* found = reinterpret_cast<const dirent64*>(buffer_.get() + at_);
        // Records vary in length, so each one says where the next begins. Stepping on before the
        // dot test keeps `continue` from meeting the same record forever.
        at_ += found->d_reclen;
        if (is_dot_or_dot_dot(found->d_name)) continue;
        entry.name = found->d_name;
        entry.kind = kind_of_dirent(found->d_type);
        return true;
    }
}

}  // namespace sorvane::platform
