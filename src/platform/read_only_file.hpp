#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "base/result.hpp"
#include "file_info.hpp"

namespace sorvane::platform {

// A file opened for reading, by default without following a final link, so a name swapped for a
// link is never read through. Opening never blocks, even on a FIFO put in a file's place.
class ReadOnlyFile {
  public:
    enum class Follow { Link, NoLink };

    explicit ReadOnlyFile(const std::string& path, Follow follow = Follow::NoLink);
    ~ReadOnlyFile();
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    bool is_open() const { return fd_ >= 0; }
    // Why it could not be opened: the system's sentence.
    const std::string& open_failure() const { return open_failure_; }
    bool is_regular() const { return state_ && state_->kind == FileState::Kind::Regular; }
    // The state of the opened file itself, read once when it was opened.
    const std::optional<FileState>& state() const { return state_; }

    // Fills `buffer` from `offset`; false on an error or when the file ends first.
    bool read_exact_at(std::span<unsigned char> buffer, std::uint64_t offset);
    // Reads up to `buffer.size()` bytes at the current position: the count, 0 at the end, or
    // nothing on an error (errno says which).
    std::optional<std::size_t> read_some(std::span<unsigned char> buffer);
    // Fills `buffer` at the current position; false on an error or when the file ends first.
    bool read_exact(std::span<unsigned char> buffer);
    // Reads at the current position until `buffer` is full or the file ends: the count, or the
    // system's sentence on an error.
    Result<std::size_t> read_up_to(std::span<unsigned char> buffer);

  private:
    int fd_ = -1;
    std::string open_failure_;
    std::optional<FileState> state_;
};

}  // namespace sorvane::platform
