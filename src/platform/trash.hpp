#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/result.hpp"

// The FreeDesktop Trash that every file manager shares: the home trash under $XDG_DATA_HOME and one
// trash per mounted volume. Paths are raw bytes as the file system holds them.
namespace sorvane::platform {

// Moves one path into the trash of its own file system: the info file is written first under a free
// name, then the item is renamed into files/ without replacing anything. Never copies. Returns the
// item's new path inside files/, or one sentence naming the operation and the system's reason.
Result<std::string> move_to_trash(const std::string& path);

// One item of the current user's trashes.
struct BinEntry {
    std::string id;                  // absolute path of the item inside a files/ folder
    std::string name;                // its name before it was trashed
    std::string origin_folder;       // the folder it was trashed from
    std::int64_t deletion_time = 0;  // seconds since 1970-01-01 UTC; 0 when unknown
    // The mount point of a volume's trash, empty for the home trash: a volume's item goes back
    // without a link anywhere on its way, so it never leaves that volume.
    std::string volume_top;
    // What tells, at restore, that the item and its info file are still the ones listed: a digest
    // of the info file as read and the item's file identity. Only these are kept, never the
    // info file's text, so a trash full of padded info files costs no more than a plain one.
    std::uint64_t info_digest = 0;
    std::uint64_t item_device = 0;
    std::uint64_t item_inode = 0;
};

// Every item of the home trash and of each mounted volume's trash. Info files that are malformed,
// that lack their item, or that point outside their volume are left out.
Result<std::vector<BinEntry>> list_trash();

// The origin path of an entry: its origin folder joined with its name.
std::string origin_path(const BinEntry& entry);

struct ItemSize {
    bool folder = false;
    std::uint64_t bytes = 0;  // for a file
};

Result<ItemSize> trash_item_size(const std::string& id);

// Why putting items back stopped before anything moved, or at the first move that failed.
struct RestoreFailure {
    enum class Kind { Twins, Collision, System };
    Kind kind;
    std::string path;  // the origin path, for twins and collisions
    std::string text;  // the sentence, for system failures
};

// Puts the entries back in order with no-replace renames, then removes each one's info file.
// Refuses before moving anything when two entries share an origin path or something is at one.
std::optional<RestoreFailure> restore_from_trash(const std::vector<BinEntry>& entries);

}  // namespace sorvane::platform
