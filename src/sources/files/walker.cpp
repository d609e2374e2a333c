#include "walker.hpp"

#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <thread>
#include <vector>

#include "base/unicode.hpp"
#include "platform/folder_listing.hpp"

namespace sorvane {
namespace {

// Paths gathered since the last addition, laid end to end.
struct Batch {
    std::string bytes;
    std::vector<std::uint32_t> lengths;

    void add(std::string_view path) {
        bytes.append(path);
        lengths.push_back(static_cast<std::uint32_t>(path.size()));
    }
    std::size_t size() const { return lengths.size(); }
    void move_into(PathStore& store) {
        std::size_t at = 0;
        for (auto length : lengths) {
            store.append(std::string_view(bytes).substr(at, length));
            at += length;
        }
        bytes.clear();
        lengths.clear();
    }
};

struct PendingFolder {
    std::string path;
    // The open folder it is listed in, kept open until its last sub-folder has been opened, so
    // each folder is opened by its one name; null for the root, which is opened by its path.
    std::shared_ptr<const platform::OpenFolder> parent;
};

// The root through a link; a folder below it by name in its parent, and only when it is on the
// parent's mount: a mount point is listed but never entered.
std::optional<platform::OpenFolder> open_folder(const PendingFolder& folder) {
    if (!folder.parent) {
        auto root = platform::OpenFolder::open(folder.path, platform::OpenFolder::Follow::Link);
        if (!root) return std::nullopt;
        return std::move(*root);
    }
    const char* name = folder.path.c_str() + folder.path.rfind('/') + 1;
    return folder.parent->open_child(name);
}

bool is_folder(const platform::OpenFolder& folder, const platform::FolderListing::Entry& entry) {
    if (entry.kind != platform::EntryKind::Unknown)
        return entry.kind == platform::EntryKind::Folder;
    auto metadata = folder.metadata(entry.name);
    return metadata && metadata->kind == platform::EntryKind::Folder;
}

// Lists one folder: pushes its subfolders on the stack and adds every kept entry to the batch.
void list_folder(const PendingFolder& folder, std::vector<PendingFolder>& stack, Batch& batch) {
    auto opened = open_folder(folder);
    if (!opened) return;
    auto self = std::make_shared<const platform::OpenFolder>(std::move(*opened));
    // One buffer for every entry's path: the folder and a separator, then each name in turn.
    std::string path = folder.path;
    if (path.empty() || path.back() != '/') path.push_back('/');
    const std::size_t base = path.size();
    platform::FolderListing listing(*self);
    platform::FolderListing::Entry entry;
    while (listing.next(entry)) {
        if (skipped_by_walk(entry.name)) continue;
        path.resize(base);
        path.append(entry.name);
        if (is_folder(*self, entry)) stack.push_back({path, self});
        batch.add(path);
    }
}

}  // namespace

bool skipped_by_walk(const char* name) {
    if (name[0] == '.') return true;  // dot-names, and the "." and ".." entries
    static const char* const skipped[] = {"AppData", "System Volume Information", "node_modules",
                                          "$RECYCLE.BIN"};
    for (const char* skip : skipped)
        if (std::strcmp(name, skip) == 0) return true;
    return false;
}

void run_walker(const std::string& root, FolderWalk& walk, WalkLimits limits) {
    std::vector<PendingFolder> stack{{root, nullptr}};
    Batch batch;
    while (!stack.empty()) {
        const PendingFolder folder = std::move(stack.back());
        stack.pop_back();
        list_folder(folder, stack, batch);
        if (batch.size() < limits.batch) continue;
        std::lock_guard guard(walk.lock);
        if (walk.stop) return;
        batch.move_into(walk.paths);
        if (walk.paths.size() >= limits.cap) break;
    }
    std::lock_guard guard(walk.lock);
    if (walk.stop) return;
    batch.move_into(walk.paths);
    walk.complete = true;
}

void run_walker_guarded(const std::string& root, FolderWalk& walk) {
    try {
        run_walker(root, walk);
    } catch (const std::bad_alloc&) {
        // Memory ran out: the walk ends here and keeps every path it stored so far.
        std::lock_guard guard(walk.lock);
        walk.out_of_memory = true;
        walk.complete = true;
    }
}

void start_walker(const std::string& root, const WalkHandle& walk) {
    try {
        std::thread([root, walk] { run_walker_guarded(root, *walk); }).detach();
    } catch (const std::system_error&) {
        // No thread for the walk: end it as complete and empty rather than leave it listing
        // forever.
        std::lock_guard guard(walk->lock);
        walk->complete = true;
    }
}

}  // namespace sorvane
