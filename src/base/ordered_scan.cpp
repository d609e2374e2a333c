#include "ordered_scan.hpp"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "task_pool.hpp"

namespace sorvane {
namespace {

constexpr std::size_t MOST_THREADS = 8;

// Threads are kept between scans: making and unmapping a thread's stack for every search costs
// more than a short scan itself.
TaskPool& scan_pool() {
    // Never destroyed: a helper may still be leaving when the process exits.
    static auto* pool = new TaskPool(scan_threads_available() - 1);
    return *pool;
}

class OrderedScan {
  public:
    OrderedScan(std::size_t parts, std::size_t wanted,
                const std::function<std::size_t(std::size_t)>& scan)
        : parts_(parts), wanted_(wanted), scan_(scan), found_(parts, 0), done_(parts, false) {
        stop_before_ = wanted == 0 ? 0 : parts;
    }

    void work() {
        while (work_one()) {
        }
    }

    // Scans the next part; false when there is none left to start.
    bool work_one() {
        const std::size_t part = next_.fetch_add(1);
        if (part >= stop_before_.load()) return false;
        std::size_t found = 0;
        try {
            found = scan_(part);
        } catch (...) {
            fail(std::current_exception());
            return false;
        }
        finish(part, found);
        return true;
    }

    // A helper from the pool: works unless the scan has already been closed, and says when it
    // leaves, so the caller never returns while a helper still runs `scan`.
    void help() {
        {
            std::lock_guard guard(lock_);
            if (closed_) return;
            ++helping_;
        }
        work();
        std::lock_guard guard(lock_);
        if (--helping_ == 0) left_.notify_all();
    }

    bool more_to_do() const { return next_.load() < stop_before_.load(); }

    // Keeps late helpers out and waits for those still at work.
    void close() {
        std::unique_lock guard(lock_);
        closed_ = true;
        left_.wait(guard, [this] { return helping_ == 0; });
    }

    std::size_t finished_prefix() {
        if (failure_) std::rethrow_exception(failure_);
        return stop_before_.load();
    }

  private:
    // Extends the finished prefix; once it holds enough, later parts are not started.
    void finish(std::size_t part, std::size_t found) {
        std::lock_guard guard(lock_);
        found_[part] = found;
        done_[part] = true;
        while (prefix_ < parts_ && done_[prefix_]) {
            total_ += found_[prefix_++];
            if (total_ >= wanted_ && prefix_ < stop_before_.load()) stop_before_.store(prefix_);
        }
    }

    void fail(std::exception_ptr error) {
        std::lock_guard guard(lock_);
        if (!failure_) failure_ = std::move(error);
        stop_before_.store(0);
    }

    const std::size_t parts_;
    const std::size_t wanted_;
    const std::function<std::size_t(std::size_t)>& scan_;
    std::atomic<std::size_t> next_{0};
    std::atomic<std::size_t> stop_before_;
    std::mutex lock_;
    std::condition_variable left_;
    std::vector<std::size_t> found_;
    std::vector<bool> done_;
    std::size_t prefix_ = 0;
    std::size_t total_ = 0;
    bool closed_ = false;
    std::size_t helping_ = 0;
    std::exception_ptr failure_;
};

}  // namespace

std::size_t scan_threads_available() {
    return std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, MOST_THREADS);
}

std::size_t scan_in_order(std::size_t parts, std::size_t threads, std::size_t wanted,
                          const std::function<std::size_t(std::size_t)>& scan) {
    // Shared with the helpers, which may reach it after this call has returned.
    auto shared = std::make_shared<OrderedScan>(parts, wanted, scan);
    // The first part alone, before waking anyone: a common word fills the answer there.
    if (!shared->work_one() || !shared->more_to_do()) return shared->finished_prefix();
    const std::size_t helpers =
        std::min({std::max<std::size_t>(threads, 1), scan_threads_available(), parts}) - 1;
    for (std::size_t h = 0; h < helpers; ++h) scan_pool().submit([shared] { shared->help(); });
    shared->work();
    shared->close();
    return shared->finished_prefix();
}

}  // namespace sorvane
