#include "walker.hpp"

#include <cerrno>
#include <chrono>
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

// Folders a walk keeps open so their sub-folders can be opened by name: at most this many, so a
// deep tree cannot take every descriptor of the process. Sub-folders of folders past the budget are
// opened from the root by their relative path instead.
constexpr std::size_t HELD_FOLDERS_MAX = 64;
// A folder that cannot be opened for want of descriptors or memory is tried again for about a
// second (another command may give some back) before the walk counts it as dropped.
constexpr int OPEN_TRIES = 100;
constexpr auto OPEN_RETRY_PAUSE = std::chrono::milliseconds(10);

// An open folder that counts itself against the walk's budget while it lives.
class HeldFolder {
  public:
    HeldFolder(platform::OpenFolder folder, std::size_t& held)
        : folder_(std::move(folder)), held_(held) {
        ++held_;
    }
    ~HeldFolder() { --held_; }
    HeldFolder(const HeldFolder&) = delete;
    HeldFolder& operator=(const HeldFolder&) = delete;
    const platform::OpenFolder& folder() const { return folder_; }

  private:
    platform::OpenFolder folder_;
    std::size_t& held_;
};

struct PendingFolder {
    std::string path;
    // The open folder it is listed in, kept open until its last sub-folder has been opened, so
    // each folder is opened by its one name; null for the root, and for folders opened from the
    // root because the budget of open folders was spent.
    std::shared_ptr<const HeldFolder> parent;
};

// What one walker thread keeps besides its stack.
struct WalkState {
    std::string root;
    std::size_t held = 0;                           // before root_folder: it outlives it
    std::shared_ptr<const HeldFolder> root_folder;  // open for the whole walk
    bool dropped = false;  // a folder could not be opened for want of resources
};

bool out_of_resources(int error) {
    return error == EMFILE || error == ENFILE || error == ENOMEM;
}

std::optional<platform::OpenFolder> open_once(const PendingFolder& folder, WalkState& state) {
    if (folder.parent) {
        const char* name = folder.path.c_str() + folder.path.rfind('/') + 1;
        return folder.parent->folder().open_child(name);
    }
    if (!state.root_folder) {
        // The root through a link, as it was given.
        auto root = platform::OpenFolder::open(state.root, platform::OpenFolder::Follow::Link);
        if (!root) return std::nullopt;
        return std::move(*root);
    }
    std::string_view relative(folder.path);
    relative.remove_prefix(state.root.size());
    while (!relative.empty() && relative.front() == '/') relative.remove_prefix(1);
    return state.root_folder->folder().open_below(relative);
}

// The folder, open; a folder below the root only on the root's mount, never through a link.
// Nothing when it cannot be opened; when that was for want of descriptors or memory even after
// waiting, the walk is marked as having dropped a subtree.
std::optional<platform::OpenFolder> open_folder(const PendingFolder& folder, WalkState& state) {
    for (int attempt = 1;; ++attempt) {
        errno = 0;
        auto opened = open_once(folder, state);
        if (opened) return opened;
        if (!out_of_resources(errno)) return std::nullopt;
        // Once the walk has dropped a folder, waiting again for every later one would only slow
        // it down: it is not complete either way.
        if (attempt == OPEN_TRIES || state.dropped) {
            state.dropped = true;
            return std::nullopt;
        }
        std::this_thread::sleep_for(OPEN_RETRY_PAUSE);
    }
}

bool is_folder(const platform::OpenFolder& folder, const platform::FolderListing::Entry& entry) {
    if (entry.kind != platform::EntryKind::Unknown)
        return entry.kind == platform::EntryKind::Folder;
    auto metadata = folder.metadata(entry.name);
    return metadata && metadata->kind == platform::EntryKind::Folder;
}

// Lists one folder: pushes its subfolders on the stack and adds every kept entry to the batch.
void list_folder(const PendingFolder& folder, WalkState& state, std::vector<PendingFolder>& stack,
                 Batch& batch) {
    auto opened = open_folder(folder, state);
    if (!opened) return;
    const bool is_root = !folder.parent && !state.root_folder;
    std::shared_ptr<const HeldFolder> self;
    std::optional<platform::OpenFolder> unheld;
    if (is_root || state.held < HELD_FOLDERS_MAX) {
        self = std::make_shared<const HeldFolder>(std::move(*opened), state.held);
        if (is_root) state.root_folder = self;
    } else {
        unheld = std::move(opened);
    }
    const platform::OpenFolder& listed = self ? self->folder() : *unheld;
    // Sub-folders of the root are opened by name in it like any other, not by relative path.
    const std::shared_ptr<const HeldFolder>& parent_for_children = self;
    // One buffer for every entry's path: the folder and a separator, then each name in turn.
    std::string path = folder.path;
    if (path.empty() || path.back() != '/') path.push_back('/');
    const std::size_t base = path.size();
    platform::FolderListing listing(listed);
    platform::FolderListing::Entry entry;
    while (listing.next(entry)) {
        if (skipped_by_walk(entry.name)) continue;
        path.resize(base);
        path.append(entry.name);
        if (is_folder(listed, entry)) stack.push_back({path, parent_for_children});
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
    WalkState state{root, 0, nullptr, false};
    std::vector<PendingFolder> stack{{root, nullptr}};
    Batch batch;
    while (!stack.empty()) {
        const PendingFolder folder = std::move(stack.back());
        stack.pop_back();
        list_folder(folder, state, stack, batch);
        if (batch.size() < limits.batch) continue;
        std::lock_guard guard(walk.lock);
        if (walk.stop) return;
        batch.move_into(walk.paths);
        if (walk.paths.size() >= limits.cap) break;
    }
    std::lock_guard guard(walk.lock);
    if (walk.stop) return;
    batch.move_into(walk.paths);
    // A walk that had to leave out a folder it could reach is never called complete.
    if (state.dropped) {
        walk.dropped = true;
    } else {
        walk.complete = true;
    }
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
