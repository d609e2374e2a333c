/*
 * Walks a folder tree with an explicit stack and gathers a file count, the largest files and,
 * grouped by size, the files big enough to compare for duplicates. `scan_walk` builds one `Walk`
 * for each call; `run` pops a folder, `list` reads it and pushes its subfolders, and `count`
 * records each file. Reaching the file cap ends both loops and keeps what was gathered, while the
 * stop flag turns the whole walk into a failure.
 */
#include "scan_walk.hpp"

#include <algorithm>
#include <array>
#include <optional>

#include "base/unicode.hpp"
#include "platform/folder_listing.hpp"

namespace sorvane {
namespace {

using platform::EntryKind;
using platform::FolderListing;
using platform::OpenFolder;

// Compared with a single folder name, not a path, so a folder called `dev` is skipped at any
// depth. The root's own name is not tested.
constexpr std::array<std::string_view, 18> SCAN_SKIP_DIRS = {"node_modules",
                                                             "__pycache__",
                                                             "AppData",
                                                             "Library",
                                                             "Application Data",
                                                             "Windows",
                                                             "Program Files",
                                                             "Program Files (x86)",
                                                             "ProgramData",
                                                             "$Recycle.Bin",
                                                             "System Volume Information",
                                                             "Recovery",
                                                             "proc",
                                                             "sys",
                                                             "dev",
                                                             "snap",
                                                             "Trash",
                                                             "lost+found"};

// The length check comes first because the loop indexes `b` by the length of `a`. `APPDATA` equals
// `AppData`.
bool equal_ascii_folded(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
    return true;
}

// Adds a slash only where one is missing: `/` and `etc` give `/etc`, `/home` and `a` give
// `/home/a`.
std::string join(const std::string& folder, const char* name) {
    std::string path;
    path.reserve(folder.size() + 1 + std::char_traits<char>::length(name));
    path = folder;
    if (path.empty() || path.back() != '/') path.push_back('/');
    path.append(name);
    return path;
}

struct PendingFolder {
    std::string path;
    std::optional<std::uint64_t> mount;  // the mount it was listed on; none for the root
};

// Keeps the LARGEST_MAX largest entries, largest first; among equal sizes the one found first
// stays ahead.
void offer_largest(std::vector<FileEntry>& largest, const std::string& path, std::uint64_t size,
                   std::int64_t t) {
    // Once the list is full, a size equal to the last one is refused too, so the earlier find
    // keeps its place.
    if (largest.size() >= LARGEST_MAX && largest.back().size >= size) return;
    // Stops at the first strictly smaller entry: with 9, 5, 3 in the list, a new 5 goes between
    // the old 5 and the 3.
    auto at = std::find_if(largest.begin(), largest.end(),
                           [size](const FileEntry& entry) { return entry.size < size; });
    largest.insert(at, file_entry(path, size, t));
    if (largest.size() > LARGEST_MAX) largest.pop_back();
}

class Walk {
  public:
    Walk(ScanProgress& progress, const WalkLimits& limits) : progress_(progress), limits_(limits) {}

    Result<WalkOutcome> run(const std::string& root) {
        stack_.push_back({root, std::nullopt});
        while (!stack_.empty() && !out_.truncated) {
            // Moved out before the pop, because `list` pushes subfolders onto the same stack and
            // may reallocate it.
            PendingFolder folder = std::move(stack_.back());
            stack_.pop_back();
            // Runs before the flag is read, so a stop set inside the check point already ends the
            // walk at this folder.
            if (limits_.check_point) limits_.check_point();
            if (progress_.stop.load(std::memory_order_relaxed)) return fail("stopped");
            list(folder);
        }
        return std::move(out_);
    }

  private:
    // The root is opened through a link; every folder below it only when it is still on the
    // mount it was listed on (it may have become a mount point since).
    static std::optional<OpenFolder> open(const PendingFolder& folder) {
        const bool is_root = !folder.mount.has_value();
        auto opened = OpenFolder::open(
            folder.path, is_root ? OpenFolder::Follow::Link : OpenFolder::Follow::NoLink);
        if (!opened || (!is_root && opened->mount_id() != *folder.mount)) return std::nullopt;
        return std::move(*opened);
    }

    void list(const PendingFolder& folder) {
        const auto opened = open(folder);
        // A folder that cannot be opened, or is now on another mount, adds nothing and the walk
        // goes on.
        if (!opened) return;
        FolderListing listing(*opened);
        FolderListing::Entry entry;
        while (!out_.truncated && listing.next(entry)) {
            if (entry.name[0] == '.') continue;
            if (entry.kind == EntryKind::Link || entry.kind == EntryKind::Other) continue;
            // Tested on the listed kind first, which spares a metadata call for folders that are
            // skipped anyway.
            if (entry.kind == EntryKind::Folder && skipped_by_scan(entry.name)) continue;
            // Asked through the opened folder rather than by full path. From here on the
            // metadata's kind decides, not the listed one.
            auto meta = opened->metadata(entry.name);
            if (!meta || meta->mount_point) continue;
            if (meta->kind == EntryKind::Folder) {
                // Tested again because the metadata may report a folder where the listing did not.
                if (!skipped_by_scan(entry.name))
                    stack_.push_back({join(folder.path, entry.name), opened->mount_id()});
            } else if (meta->kind == EntryKind::File) {
                count(join(folder.path, entry.name), meta->size,
                      time_ms(meta->modified_s, meta->modified_ns));
            }
        }
    }

    // Order matters: `offer_largest` reads `path` before it is moved into `by_size`. Files below
    // `DUP_MIN_SIZE` still count and can still be among the largest.
    void count(std::string path, std::uint64_t size, std::int64_t t) {
        ++out_.files;
        if (out_.files % PROGRESS_STEP == 0)
            progress_.files.store(out_.files, std::memory_order_relaxed);
        offer_largest(out_.largest, path, size, t);
        if (size >= DUP_MIN_SIZE) out_.by_size[size].push_back({std::move(path), t});
        // Set by the file that reaches the cap: with a cap of 3, the third file is recorded and
        // then ends the walk.
        if (out_.files > limits_.file_cap - 1) out_.truncated = true;
    }

    ScanProgress& progress_;
    const WalkLimits& limits_;
    std::vector<PendingFolder> stack_;
    WalkOutcome out_;
};

}  // namespace

bool skipped_by_scan(std::string_view folder_name) {
    return std::any_of(SCAN_SKIP_DIRS.begin(), SCAN_SKIP_DIRS.end(), [&](std::string_view skip) {
        return equal_ascii_folded(folder_name, skip);
    });
}

// Nanoseconds are cut, not rounded: 5 s and 1,999,999 ns give 5001.
std::int64_t time_ms(std::int64_t seconds, std::uint32_t nanoseconds) {
    if (seconds < 0) return 0;
    return seconds * 1000 + nanoseconds / 1'000'000;
}

FileEntry file_entry(const std::string& path, std::uint64_t size, std::int64_t t) {
    FileEntry entry;
    entry.path = path;
    const auto slash = entry.path.rfind('/');
    // `/a/b.txt` gives `b.txt`; a path without a slash is its own name.
    entry.name = slash == std::string::npos ? entry.path : entry.path.substr(slash + 1);
    entry.size = size;
    entry.t = t;
    return entry;
}

Result<WalkOutcome> scan_walk(const std::string& root, ScanProgress& progress,
                              const WalkLimits& limits) {
    return Walk(progress, limits).run(root);
}

}  // namespace sorvane
