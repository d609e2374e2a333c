#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>

#include "base/result.hpp"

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
    std::uint32_t mode = 0;  // permission bits with set-user-id and set-group-id
    gid_t group = 0;
    std::uint64_t links = 1;  // names the file has; moving one of several frees nothing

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

// The state of an open file.
std::optional<FileState> state_of_descriptor(int fd);

// The state of what the path names, links followed. The failure is the system's sentence.
Result<FileState> look_at(const std::string& path);

// Whether the path names a folder, links followed.
bool is_folder(const std::string& path);

// Whether anything is at the path, links followed.
bool exists(const std::string& path);

// Whether this process may read the file.
bool may_read(const std::string& path);

enum class EntryKind { File, Folder, Link, Other, Unknown };

// What one look at a folder entry tells, a final link never followed.
struct EntryMetadata {
    EntryKind kind = EntryKind::Other;
    bool mount_point = false;  // on another mount than the folder it is listed in, or an automount
    std::uint64_t size = 0;
    std::int64_t modified_s = 0;
    std::uint32_t modified_ns = 0;
};

// The same look at one path, without mounting anything; nothing when it cannot be read. Whether it
// is a mount point is not asked.
std::optional<EntryMetadata> path_metadata(const std::string& path);

// For the platform's folder listings.
EntryKind kind_of_mode(unsigned mode);

}  // namespace sorvane::platform
