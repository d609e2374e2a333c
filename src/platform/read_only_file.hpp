#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace sorvane::platform {

// What tells one state of a file from another: the same name may come to hold another file, or
// the same file other bytes, between two looks.
struct FileState {
    enum class Kind { Regular, Folder, Link, Other };
    Kind kind = Kind::Other;
    dev_t device = 0;
    ino_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modified_ns = 0;
    std::int64_t changed_ns = 0;

    bool same_file(const FileState& other) const {
        return device == other.device && inode == other.inode;
    }
    bool unchanged_since(const FileState& other) const {
        return same_file(other) && kind == other.kind && size == other.size &&
               modified_ns == other.modified_ns && changed_ns == other.changed_ns;
    }
};

// The path's own state, a final link not followed; nothing when it is gone or unreadable.
std::optional<FileState> state_of(const std::string& path);

// A file opened for reading without following a final link, so a name swapped for a link is never
// read through. Opening never blocks, even on a FIFO put in a file's place.
class ReadOnlyFile {
  public:
    explicit ReadOnlyFile(const std::string& path);
    ~ReadOnlyFile();
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    bool is_open() const { return fd_ >= 0; }
    bool is_regular() const { return state_ && state_->kind == FileState::Kind::Regular; }
    // The state of the opened file itself, read once when it was opened.
    const std::optional<FileState>& state() const { return state_; }

    // Fills `buffer` from `offset`; false on an error or when the file ends first.
    bool read_exact_at(std::span<unsigned char> buffer, std::uint64_t offset);
    // Reads up to `buffer.size()` bytes at the current position: the count, 0 at the end, or
    // nothing on an error.
    std::optional<std::size_t> read_some(std::span<unsigned char> buffer);
    // Fills `buffer` at the current position; false on an error or when the file ends first.
    bool read_exact(std::span<unsigned char> buffer);

  private:
    int fd_ = -1;
    std::optional<FileState> state_;
};

}  // namespace sorvane::platform
