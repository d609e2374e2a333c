#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "path_store.hpp"

namespace sorvane {

class HeldFolder;

// The kept entries of one folder, laid out as the walk's list keeps them.
using FolderEntries = PathStore::Lines;

// One folder of a walk, from the moment its parent's listing finds it until its entries are added
// to the walk.
struct FolderTask {
    enum class State : std::uint8_t { Waiting, Listing, Listed };

    std::string path;
    // The open folder it is listed in, so it is opened by its one name; null for the root, and for
    // folders opened from the root because the walk's budget of open folders was spent. Let go of
    // as soon as the folder is open.
    std::shared_ptr<const HeldFolder> parent;
    // Filled by its listing:
    FolderEntries entries;
    std::vector<std::unique_ptr<FolderTask>> subfolders;  // in listing order
    bool dropped = false;          // it could not be opened for want of descriptors or memory
    State state = State::Waiting;  // guarded by the queue
};

// The folders of one walk, listed by several threads at once and handed on for adding in the
// order a single reader would have listed them: depth first, the last-found subfolder next, each
// folder's entries before anything below them. So the walk's paths, its additions and where it
// stops never depend on which thread listed what. Listed folders waiting for an earlier one are
// bounded in bytes: past that, threads list only the folder the adding waits for.
class WalkQueue {
  public:
    // Adds a run of listed folders, in walk order, to the walk; `last` when no folder is left after
    // them. False ends the walk (stopped, or full). Called by one thread at a time, without the
    // queue's lock.
    using AddRun = std::function<bool(std::vector<std::unique_ptr<FolderTask>>& run, bool last)>;

    // `waiting_bytes_max`: the path bytes of listed folders that may wait for an earlier one.
    WalkQueue(std::unique_ptr<FolderTask> root, AddRun add, std::size_t waiting_bytes_max);
    WalkQueue(const WalkQueue&) = delete;
    WalkQueue& operator=(const WalkQueue&) = delete;

    // The next folder to list, waiting for one; null once the walk has ended.
    FolderTask* take();
    // `task` is listed: its subfolders wait to be listed, and every folder now next in walk order
    // is added, by this thread unless another is adding already.
    void listed(FolderTask& task);
    // Ends the walk where it is: every thread's next take() answers null.
    void end();

    // Entry buffers are used again once added, with the room they grew to: fresh memory costs a
    // trap per page on virtual machines, more than listing what fills it.
    FolderEntries fresh_entries();
    void give_back(std::vector<FolderEntries>& added);

  private:
    FolderTask* take_next_in_order();
    void wake(std::size_t folders);
    void add_listed(std::unique_lock<std::mutex>& guard);

    AddRun add_;
    const std::size_t waiting_bytes_max_;
    std::mutex lock_;
    std::condition_variable changed_;
    std::vector<FolderTask*> to_list_;                 // taken from the back
    std::vector<std::unique_ptr<FolderTask>> to_add_;  // walk order from the back
    std::size_t waiting_bytes_ = 0;                    // entries of listed folders not yet added
    std::vector<FolderEntries> spare_entries_;
    std::size_t idle_ = 0;  // threads waiting in take()
    bool adding_ = false;
    bool ended_ = false;
};

}  // namespace sorvane
