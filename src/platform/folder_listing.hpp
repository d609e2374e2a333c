#pragma once

#include <dirent.h>

#include <cstdint>
#include <optional>
#include <string>

namespace sorvane::platform {

// One folder's entries in listing order, with the metadata of an entry fetched only when asked
// (one statx at most, never following a link). Mount points are told apart by mount id, not by
// device number, since a btrfs subvolume changes the device number without being a mount.
class FolderListing {
  public:
    enum class Kind { File, Folder, Link, Other, Unknown };

    struct Entry {
        const char* name = nullptr;
        Kind kind = Kind::Unknown;  // from the listing alone; Unknown when it does not say
    };

    struct Metadata {
        Kind kind = Kind::Other;
        bool mount_point = false;  // on another mount than the listed folder, or an automount
        std::uint64_t size = 0;
        std::int64_t modified_s = 0;
        std::uint32_t modified_ns = 0;
    };

    // Opens `path` without following a final link, unless `follow_link`. When `expected_mount`
    // is given and the folder turns out to sit on another mount (it became a mount point since
    // it was listed), the listing is empty.
    FolderListing(const std::string& path, bool follow_link,
                  std::optional<std::uint64_t> expected_mount);
    ~FolderListing();
    FolderListing(const FolderListing&) = delete;
    FolderListing& operator=(const FolderListing&) = delete;

    bool is_open() const { return dir_ != nullptr; }
    std::uint64_t mount_id() const { return mount_id_; }

    // The next entry other than "." and ".."; false at the end or on a read error.
    bool next(Entry& entry);
    // The entry's own metadata; nothing when it cannot be read.
    std::optional<Metadata> metadata(const Entry& entry) const;

  private:
    DIR* dir_ = nullptr;
    int fd_ = -1;
    std::uint64_t mount_id_ = 0;
};

}  // namespace sorvane::platform
