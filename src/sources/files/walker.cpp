#include "walker.hpp"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <thread>
#include <vector>

#include "platform/folder_listing.hpp"
#include "walk_queue.hpp"

namespace sorvane {

// An open folder that counts itself against the walk's budget while it lives.
class HeldFolder {
  public:
    // `held` already counts this folder.
    HeldFolder(platform::OpenFolder folder, std::atomic<std::size_t>& held)
        : folder_(std::move(folder)), held_(held) {}
    ~HeldFolder() { held_.fetch_sub(1); }
    HeldFolder(const HeldFolder&) = delete;
    HeldFolder& operator=(const HeldFolder&) = delete;
    const platform::OpenFolder& folder() const { return folder_; }

  private:
    platform::OpenFolder folder_;
    std::atomic<std::size_t>& held_;
};

namespace {

// Folders a walk keeps open so their sub-folders can be opened by name: at most this many, so a
// deep tree cannot take every descriptor of the process. Sub-folders of folders past the budget are
// opened from the root by their relative path instead. Each listing thread also has the folder it
// lists open.
constexpr std::size_t HELD_FOLDERS_MAX = 64;
// Threads that list one walk's folders at most: past this the disk's cache gives no more.
constexpr std::size_t WALK_THREADS_MAX = 8;
// A folder that cannot be opened for want of descriptors or memory is tried again for about a
// second (another command may give some back) before the walk counts it as dropped.
constexpr int OPEN_TRIES = 100;
constexpr auto OPEN_RETRY_PAUSE = std::chrono::milliseconds(10);

// What the listing threads of one walk share besides the queue.
struct WalkState {
    std::string root;
    std::atomic<std::size_t> held{0};  // before root_folder: it outlives it
    // Open for the whole walk; set by the root's listing, before any other folder is listed.
    std::shared_ptr<const HeldFolder> root_folder;
    std::atomic<bool> dropped_any{false};  // a folder could not be opened for want of resources
    // Pairs of chunks the walk's list wants made ahead, and those being made.
    std::atomic<int> pairs_wanted{0};
    std::atomic<int> pairs_in_making{0};
};

// Chunk pairs made ahead of the list's growth, by the listing threads, at most.
constexpr int PAIRS_AHEAD = 8;

// Makes a pair of chunks for the walk's list when it wants one, so the thread that adds paths
// does not wait for fresh memory.
void prepare_ahead(WalkState& state, FolderWalk& walk) {
    int wanted = state.pairs_wanted.load();
    while (wanted > 0 && !state.pairs_wanted.compare_exchange_weak(wanted, wanted - 1)) {
    }
    if (wanted <= 0) return;
    state.pairs_in_making.fetch_add(1);
    PathStore::Prepared pair = PathStore::prepare_chunks();
    {
        std::lock_guard guard(walk.lock);
        // A walk that has ended keeps no memory it will not use.
        if (pair.ready() && !walk.stop && !walk.complete && !walk.dropped)
            walk.paths.add_prepared(std::move(pair));
    }
    state.pairs_in_making.fetch_sub(1);
}

bool out_of_resources(int error) {
    return error == EMFILE || error == ENFILE || error == ENOMEM;
}

// One more held folder, when the budget allows it.
bool reserve_hold(std::atomic<std::size_t>& held) {
    if (held.fetch_add(1) < HELD_FOLDERS_MAX) return true;
    held.fetch_sub(1);
    return false;
}

std::optional<platform::OpenFolder> open_once(const FolderTask& folder, const WalkState& state) {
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
// waiting, the folder is marked as dropped.
std::optional<platform::OpenFolder> open_folder(FolderTask& folder, WalkState& state) {
    for (int attempt = 1;; ++attempt) {
        errno = 0;
        auto opened = open_once(folder, state);
        if (opened) return opened;
        if (!out_of_resources(errno)) return std::nullopt;
        // Once the walk has dropped a folder, waiting again for every later one would only slow
        // it down: it is not complete either way.
        if (attempt == OPEN_TRIES || state.dropped_any) {
            state.dropped_any = true;
            folder.dropped = true;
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

// Lists one folder: its kept entries, and its subfolders as folders still to list.
void list_folder(FolderTask& folder, WalkState& state, WalkQueue& queue) {
    const bool is_root = !folder.parent && !state.root_folder;
    auto opened = open_folder(folder, state);
    folder.parent.reset();  // open now: the parent need not stay open for it
    if (!opened) return;
    std::shared_ptr<const HeldFolder> self;
    std::optional<platform::OpenFolder> unheld;
    if (is_root) {
        state.held.fetch_add(1);
        self = std::make_shared<const HeldFolder>(std::move(*opened), state.held);
        state.root_folder = self;
    } else if (reserve_hold(state.held)) {
        self = std::make_shared<const HeldFolder>(std::move(*opened), state.held);
    } else {
        unheld = std::move(opened);
    }
    const platform::OpenFolder& listed = self ? self->folder() : *unheld;
    // One buffer for every entry's path: the folder and a separator, then each name in turn.
    std::string path = folder.path;
    if (path.empty() || path.back() != '/') path.push_back('/');
    const std::size_t base = path.size();
    folder.entries = queue.fresh_entries();
    platform::FolderListing listing(listed);
    platform::FolderListing::Entry entry;
    while (listing.next(entry)) {
        if (skipped_by_walk(entry.name)) continue;
        path.resize(base);
        path.append(entry.name);
        if (is_folder(listed, entry)) {
            auto sub = std::make_unique<FolderTask>();
            sub->path = path;
            sub->parent = self;
            folder.subfolders.push_back(std::move(sub));
        }
        folder.entries.add(path);
    }
}

// Adds listed folders to the walk in walk order, in batches of at least `limits.batch` paths and
// only between folders, until the tree is listed, the cap is passed or the walk is stopped.
class WalkAdder {
  public:
    WalkAdder(FolderWalk& walk, WalkLimits limits, WalkState& state)
        : walk_(walk), limits_(limits), state_(state) {}
    // Where added entry buffers go back to; set before the first addition.
    void recycle_into(WalkQueue& queue) { queue_ = &queue; }

    bool add(std::vector<std::unique_ptr<FolderTask>>& run, bool last) {
        for (auto& folder : run) {
            dropped_ = dropped_ || folder->dropped;
            batch_paths_ += folder->entries.size();
            batch_.push_back(std::move(folder->entries));
            if (batch_paths_ < limits_.batch) continue;
            bool full = false;
            {
                std::lock_guard guard(walk_.lock);
                if (walk_.stop) return false;
                move_batch();
                full = walk_.paths.size() >= limits_.cap;
                if (full) end_walk();
            }
            queue_->give_back(batch_);
            if (full) return false;
        }
        if (!last) return true;
        std::lock_guard guard(walk_.lock);
        if (walk_.stop) return false;
        move_batch();
        end_walk();
        return false;
    }

  private:
    // Called with the walk locked.
    void move_batch() {
        for (const FolderEntries& entries : batch_) walk_.paths.append(entries);
        batch_paths_ = 0;
        // A list past its first chunk is a big one: keep memory for it made ahead.
        if (walk_.paths.chunks().empty()) return;
        const int have =
            static_cast<int>(walk_.paths.prepared_chunks() / 2) + state_.pairs_in_making.load();
        state_.pairs_wanted = std::max(0, PAIRS_AHEAD - have);
    }

    // Called with the walk locked, once every path it will hold is in.
    void end_walk() {
        state_.pairs_wanted = 0;
        walk_.paths.drop_prepared();
        // A walk that had to leave out a folder it could reach is never called complete.
        if (dropped_) {
            walk_.dropped = true;
        } else {
            walk_.complete = true;
        }
    }

    FolderWalk& walk_;
    WalkLimits limits_;
    WalkState& state_;
    WalkQueue* queue_ = nullptr;
    std::vector<FolderEntries> batch_;
    std::size_t batch_paths_ = 0;
    bool dropped_ = false;  // a folder added so far was dropped
};

std::size_t walk_threads(std::size_t asked) {
    if (asked > 0) return asked;
    return std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, WALK_THREADS_MAX);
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
    WalkState state;
    state.root = root;
    WalkAdder adder(walk, limits, state);
    auto first = std::make_unique<FolderTask>();
    first->path = root;
    WalkQueue queue(
        std::move(first),
        [&adder](std::vector<std::unique_ptr<FolderTask>>& run, bool last) {
            return adder.add(run, last);
        },
        limits.waiting_bytes);
    adder.recycle_into(queue);
    std::mutex failure_lock;
    std::exception_ptr failure;
    auto work = [&] {
        try {
            while (FolderTask* folder = queue.take()) {
                list_folder(*folder, state, queue);
                queue.listed(*folder);
                prepare_ahead(state, walk);
            }
        } catch (...) {
            // Memory ran out, most likely: the walk ends, and the caller hears why.
            {
                std::lock_guard guard(failure_lock);
                if (!failure) failure = std::current_exception();
            }
            queue.end();
        }
    };
    std::vector<std::thread> helpers;
    try {
        const std::size_t threads = walk_threads(limits.threads);
        helpers.reserve(threads - 1);
        while (helpers.size() + 1 < threads) helpers.emplace_back(work);
    } catch (const std::exception&) {
        // No more threads to be had (or no memory for them): the walk goes on with those it has.
    }
    work();
    for (auto& helper : helpers) helper.join();
    if (failure) std::rethrow_exception(failure);
}

void run_walker_guarded(const std::string& root, FolderWalk& walk) {
    try {
        run_walker(root, walk);
    } catch (const std::bad_alloc&) {
        // Memory ran out: the walk ends here and keeps every path it stored so far.
        std::lock_guard guard(walk.lock);
        walk.out_of_memory = true;
        walk.complete = true;
        walk.paths.drop_prepared();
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
