/*
 * Opens a file for reading and offers two ways through it: read_exact_at() at a given offset, and
 * the sequential reads, which build on read_some() and share the descriptor's position. A failed
 * open leaves its reason in open_failure_ and state_ unset by the constructor.
 */
#include "read_only_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace sorvane::platform {

ReadOnlyFile::ReadOnlyFile(const std::string& path, Follow follow) {
    const int no_follow = follow == Follow::NoLink ? O_NOFOLLOW : 0;
    // O_NONBLOCK keeps the open from waiting for a writer when the path is a FIFO.
    fd_ = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | no_follow);
    if (fd_ < 0) {
        open_failure_ = std::generic_category().message(errno);
        return;
    }
    // Taken from the descriptor, not the path, so it describes the opened file even if the path is
    // replaced meanwhile.
    state_ = state_of_descriptor(fd_);
}

ReadOnlyFile::~ReadOnlyFile() {
    if (fd_ >= 0) close(fd_);
}

bool ReadOnlyFile::read_exact_at(std::span<unsigned char> buffer, std::uint64_t offset) {
    std::size_t done = 0;
    while (done < buffer.size()) {
        // pread leaves the descriptor's position alone, so sequential reads are not disturbed.
        const ssize_t got = pread(fd_, buffer.data() + done, buffer.size() - done,
                                  static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) continue;
        // Zero means the file ended before the buffer was full.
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
    auto got = read_up_to(buffer);
    return got && *got == buffer.size();
}

Result<std::size_t> ReadOnlyFile::read_up_to(std::span<unsigned char> buffer) {
    std::size_t done = 0;
    while (done < buffer.size()) {
        auto got = read_some(buffer.subspan(done));
        if (!got) return fail(std::generic_category().message(errno));
        // The end of the file is no failure here: the count is just smaller than the buffer, which
        // read_exact() turns into false.
        if (*got == 0) break;
        done += *got;
    }
    return done;
}

}  // namespace sorvane::platform
