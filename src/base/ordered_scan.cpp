#include "ordered_scan.hpp"

#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace sorvane {
namespace {

class OrderedScan {
  public:
    OrderedScan(std::size_t parts, std::size_t wanted,
                const std::function<std::size_t(std::size_t)>& scan)
        : parts_(parts), wanted_(wanted), scan_(scan), found_(parts, 0), done_(parts, false) {
        stop_before_ = wanted == 0 ? 0 : parts;
    }

    void work() {
        for (;;) {
            const std::size_t part = next_.fetch_add(1);
            if (part >= stop_before_.load()) return;
            std::size_t found = 0;
            try {
                found = scan_(part);
            } catch (...) {
                fail(std::current_exception());
                return;
            }
            finish(part, found);
        }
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
        if (!failure_) failure_ = error;
        stop_before_.store(0);
    }

    const std::size_t parts_;
    const std::size_t wanted_;
    const std::function<std::size_t(std::size_t)>& scan_;
    std::atomic<std::size_t> next_{0};
    std::atomic<std::size_t> stop_before_;
    std::mutex lock_;
    std::vector<std::size_t> found_;
    std::vector<bool> done_;
    std::size_t prefix_ = 0;
    std::size_t total_ = 0;
    std::exception_ptr failure_;
};

}  // namespace

std::size_t scan_in_order(std::size_t parts, std::size_t threads, std::size_t wanted,
                          const std::function<std::size_t(std::size_t)>& scan) {
    OrderedScan shared(parts, wanted, scan);
    std::vector<std::thread> helpers;
    for (std::size_t t = 1; t < threads && t < parts; ++t) {
        try {
            helpers.emplace_back([&shared] { shared.work(); });
        } catch (const std::system_error&) {
            break;  // fewer threads: the parts still all get scanned
        }
    }
    shared.work();
    for (auto& helper : helpers) helper.join();
    return shared.finished_prefix();
}

}  // namespace sorvane
