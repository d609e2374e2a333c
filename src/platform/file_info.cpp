/*
 * Turns the answers of the system's stat calls into the platform's own types. state_of,
 * state_of_descriptor and look_at reach the file in different ways and share state_from for the
 * conversion, while is_folder and exists build on look_at. path_metadata goes through statx
 * instead and fills the smaller EntryMetadata. Nothing is cached, so an answer holds only for the
 * moment of the call.
 */
#include "file_info.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace sorvane::platform {
namespace {

// Joins both parts into one count: 2 s and 5 ns give 2,000,000,005. The cast comes first so that
// the product is computed in 64 bits.
std::int64_t nanoseconds(const timespec& time) {
    return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

FileState state_from(const struct stat& info) {
    FileState state;
    // Sockets, pipes and devices match none of these tests and keep the default Kind::Other.
    if (S_ISREG(info.st_mode)) {
        state.kind = FileState::Kind::Regular;
    } else if (S_ISDIR(info.st_mode)) {
        state.kind = FileState::Kind::Folder;
    } else if (S_ISLNK(info.st_mode)) {
        state.kind = FileState::Kind::Link;
    }
    state.device = info.st_dev;
    state.inode = info.st_ino;
    state.links = static_cast<std::uint64_t>(info.st_nlink);
    state.size = static_cast<std::uint64_t>(info.st_size);
    state.modified_ns = nanoseconds(info.st_mtim);
    state.changed_ns = nanoseconds(info.st_ctim);
    // Drops the file type bits, which `kind` already covers: 0100644 becomes 0644.
    state.mode = info.st_mode & 07777;
    state.group = info.st_gid;
    return state;
}

}  // namespace

EntryKind kind_of_mode(unsigned mode) {
    if (S_ISREG(mode)) return EntryKind::File;
    if (S_ISDIR(mode)) return EntryKind::Folder;
    if (S_ISLNK(mode)) return EntryKind::Link;
    return EntryKind::Other;
}

std::optional<FileState> state_of_descriptor(int fd) {
    struct stat info {};
    if (fstat(fd, &info) != 0) return std::nullopt;
    return state_from(info);
}

std::optional<FileState> state_of(const std::string& path) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0) return std::nullopt;
    return state_from(info);
}

Result<FileState> look_at(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return fail(std::generic_category().message(errno));
    return state_from(info);
}

bool is_folder(const std::string& path) {
    auto state = look_at(path);
    return state && state->kind == FileState::Kind::Folder;
}

bool exists(const std::string& path) {
    return look_at(path).ok();
}

bool may_read(const std::string& path) {
    // access() checks against the real user and group ids, not the effective ones.
    return access(path.c_str(), R_OK) == 0;
}

std::optional<EntryMetadata> path_metadata(const std::string& path) {
    struct statx info {};
    if (statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT,
              STATX_TYPE | STATX_SIZE | STATX_MTIME, &info) != 0)
        return std::nullopt;
    EntryMetadata out;
    out.kind = kind_of_mode(info.stx_mode);
    out.size = info.stx_size;
    out.modified_s = info.stx_mtime.tv_sec;
    out.modified_ns = info.stx_mtime.tv_nsec;
    return out;
}

}  // namespace sorvane::platform
