#include "walk_queue.hpp"

#include <algorithm>
#include <utility>

namespace sorvane {
namespace {

// Emptied entry buffers kept for reuse, at most.
constexpr std::size_t SPARE_ENTRIES_MAX = 4096;

}  // namespace

WalkQueue::WalkQueue(std::unique_ptr<FolderTask> root, AddRun add, std::size_t waiting_bytes_max)
    : add_(std::move(add)), waiting_bytes_max_(waiting_bytes_max) {
    to_list_.push_back(root.get());
    to_add_.push_back(std::move(root));
}

FolderTask* WalkQueue::take() {
    std::unique_lock guard(lock_);
    for (;;) {
        if (ended_) return nullptr;
        if (waiting_bytes_ < waiting_bytes_max_) {
            if (!to_list_.empty()) {
                FolderTask* task = to_list_.back();
                to_list_.pop_back();
                task->state = FolderTask::State::Listing;
                return task;
            }
        } else if (FolderTask* task = take_next_in_order()) {
            return task;
        }
        ++idle_;
        changed_.wait(guard);
        --idle_;
    }
}

// Wakes as many idle threads as there are folders newly free to list: waking them all would have
// most find nothing and sleep again, which costs more than the listing.
void WalkQueue::wake(std::size_t folders) {
    if (folders >= idle_) {
        changed_.notify_all();
        return;
    }
    for (std::size_t i = 0; i < folders; ++i) changed_.notify_one();
}

// The folder the adding waits for, when nobody lists it yet.
FolderTask* WalkQueue::take_next_in_order() {
    if (to_add_.empty() || to_add_.back()->state != FolderTask::State::Waiting) return nullptr;
    FolderTask* next = to_add_.back().get();
    // A folder waits to be added only once its parent is added, so it waits to be listed too.
    auto found = std::find(to_list_.rbegin(), to_list_.rend(), next);
    if (found == to_list_.rend()) return nullptr;
    to_list_.erase(std::next(found).base());
    next->state = FolderTask::State::Listing;
    return next;
}

void WalkQueue::listed(FolderTask& task) {
    std::unique_lock guard(lock_);
    task.state = FolderTask::State::Listed;
    waiting_bytes_ += task.entries.bytes.size();
    for (const auto& sub : task.subfolders) to_list_.push_back(sub.get());
    wake(task.subfolders.size());
    add_listed(guard);
}

void WalkQueue::add_listed(std::unique_lock<std::mutex>& guard) {
    if (adding_) return;  // that thread sees this folder before it stops adding
    adding_ = true;
    while (!ended_ && !to_add_.empty() && to_add_.back()->state == FolderTask::State::Listed) {
        // Threads held back by the bytes waiting to be added wait for this run; others wait only
        // for folders to list.
        const bool held_back = waiting_bytes_ >= waiting_bytes_max_;
        std::vector<std::unique_ptr<FolderTask>> run;
        while (!to_add_.empty() && to_add_.back()->state == FolderTask::State::Listed) {
            std::unique_ptr<FolderTask> task = std::move(to_add_.back());
            to_add_.pop_back();
            waiting_bytes_ -= task->entries.bytes.size();
            // Pushed in listing order, so the last-found subfolder comes next.
            for (auto& sub : task->subfolders) to_add_.push_back(std::move(sub));
            task->subfolders.clear();
            run.push_back(std::move(task));
        }
        const bool last = to_add_.empty();
        guard.unlock();
        const bool go_on = add_(run, last);
        run.clear();
        guard.lock();
        if (!go_on || last) ended_ = true;
        if (held_back || ended_) changed_.notify_all();
    }
    adding_ = false;
}

FolderEntries WalkQueue::fresh_entries() {
    std::lock_guard guard(lock_);
    if (spare_entries_.empty()) return {};
    FolderEntries entries = std::move(spare_entries_.back());
    spare_entries_.pop_back();
    return entries;
}

void WalkQueue::give_back(std::vector<FolderEntries>& added) {
    std::lock_guard guard(lock_);
    for (FolderEntries& entries : added) {
        if (spare_entries_.size() >= SPARE_ENTRIES_MAX) break;
        entries.clear();
        spare_entries_.push_back(std::move(entries));
    }
    added.clear();
}

void WalkQueue::end() {
    std::lock_guard guard(lock_);
    ended_ = true;
    changed_.notify_all();
}

}  // namespace sorvane
