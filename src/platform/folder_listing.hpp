#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "file_info.hpp"

namespace sorvane::platform {

// An open folder: what its listing reads from, and the handle its entries are opened and looked at
// relative to, so the kernel resolves one name per step rather than a whole path. Whether two
// folders are on one file system is told by mount id, not device number, since a btrfs subvolume
// changes the device number without being a mount; that is the one rule every walk and listing
// uses for "stay on this file system".
class OpenFolder {
  public:
    enum class Follow { Link, NoLink };

    // Opens `path`; a final link is followed only with Follow::Link. The failure is the system's
    // sentence ("No such file or directory").
    static Result<OpenFolder> open(const std::string& path, Follow follow);
    // The same, but a folder that does not exist is nothing rather than a failure.
    static Result<std::optional<OpenFolder>> open_if_present(const std::string& path,
                                                             Follow follow);

    OpenFolder(OpenFolder&& other) noexcept;
    OpenFolder& operator=(OpenFolder&& other) noexcept;
    OpenFolder(const OpenFolder&) = delete;
    OpenFolder& operator=(const OpenFolder&) = delete;
    ~OpenFolder();

    // The sub-folder `name`, never through a link. Nothing when it cannot be opened or when it sits
    // on another mount than this folder: a walk lists a mount point but never enters it. errno
    // then says why (EXDEV for another mount).
    std::optional<OpenFolder> open_child(const char* name) const;

    // The folder at `relative` ("a/b/c"; "" for this one) below this one, under the same rules at
    // every step: never through a link, never onto another mount, never above this folder. The
    // kernel resolves it in one call where it can (openat2 with RESOLVE_BENEATH,
    // RESOLVE_NO_SYMLINKS, RESOLVE_NO_XDEV); otherwise it is opened one name at a time. errno says
    // why when it cannot be opened.
    std::optional<OpenFolder> open_below(std::string_view relative) const;

    // The entry's own metadata; nothing when it cannot be read.
    std::optional<EntryMetadata> metadata(const char* name) const;

    std::uint64_t mount_id() const { return mount_id_; }
    // For the platform's own relative opens (the Trash's info and files folders).
    int descriptor() const { return fd_; }

  private:
    OpenFolder(int fd, std::uint64_t mount_id) : fd_(fd), mount_id_(mount_id) {}
    static std::optional<OpenFolder> adopt(int fd);
    static int open_descriptor(const std::string& path, Follow follow);

    int fd_ = -1;
    std::uint64_t mount_id_ = 0;
};

// The entries of one open folder in listing order, "." and ".." left out, read in large batches
// straight from the kernel. A folder is listed once: a second listing of it finds nothing.
class FolderListing {
  public:
    struct Entry {
        const char* name = nullptr;  // valid until the next call of next()
        EntryKind kind =
            EntryKind::Unknown;  // from the listing alone; Unknown when it does not say
    };

    explicit FolderListing(const OpenFolder& folder);
    FolderListing(const FolderListing&) = delete;
    FolderListing& operator=(const FolderListing&) = delete;

    // The next entry; false at the end or when a read fails.
    bool next(Entry& entry);

  private:
    bool refill();

    int fd_;
    std::unique_ptr<char[]> buffer_;
    std::size_t filled_ = 0;
    std::size_t at_ = 0;
    bool ended_ = false;
};

}  // namespace sorvane::platform
