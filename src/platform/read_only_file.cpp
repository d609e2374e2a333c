#include "read_only_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace sorvane::platform {
namespace {

std::int64_t nanoseconds(const timespec& time) {
    return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

FileState state_from(const struct stat& info) {
    FileState state;
    if (S_ISREG(info.st_mode)) {
        state.kind = FileState::Kind::Regular;
    } else if (S_ISDIR(info.st_mode)) {
        state.kind = FileState::Kind::Folder;
    } else if (S_ISLNK(info.st_mode)) {
        state.kind = FileState::Kind::Link;
    }
    state.device = info.st_dev;
    state.inode = info.st_ino;
    state.size = static_cast<std::uint64_t>(info.st_size);
    state.modified_ns = nanoseconds(info.st_mtim);
    state.changed_ns = nanoseconds(info.st_ctim);
    return state;
}

}  // namespace

std::optional<FileState> state_of(const std::string& path) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0) return std::nullopt;
    return state_from(info);
}

ReadOnlyFile::ReadOnlyFile(const std::string& path) {
    fd_ = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd_ < 0) return;
    struct stat info {};
    if (fstat(fd_, &info) == 0) state_ = state_from(info);
}

ReadOnlyFile::~ReadOnlyFile() {
    if (fd_ >= 0) close(fd_);
}

bool ReadOnlyFile::read_exact_at(std::span<unsigned char> buffer, std::uint64_t offset) {
    std::size_t done = 0;
    while (done < buffer.size()) {
        const ssize_t got = pread(fd_, buffer.data() + done, buffer.size() - done,
                                  static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        done += static_cast<std::size_t>(got);
    }
    return true;
}

std::optional<std::size_t> ReadOnlyFile::read_some(std::span<unsigned char> buffer) {
    for (;;) {
        const ssize_t got = read(fd_, buffer.data(), buffer.size());
        if (got >= 0) return static_cast<std::size_t>(got);
        if (errno != EINTR) return std::nullopt;
    }
}

bool ReadOnlyFile::read_exact(std::span<unsigned char> buffer) {
    std::size_t done = 0;
    while (done < buffer.size()) {
        auto got = read_some(buffer.subspan(done));
        if (!got || *got == 0) return false;
        done += *got;
    }
    return true;
}

}  // namespace sorvane::platform
