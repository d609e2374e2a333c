#include "task_pool.hpp"

#include <algorithm>

namespace sorvane {

TaskPool::TaskPool(std::size_t threads) {
    threads_.reserve(threads);
    for (std::size_t i = 0; i < threads; ++i) threads_.emplace_back([this] { run(); });
}

TaskPool::~TaskPool() {
    {
        std::lock_guard guard(lock_);
        closing_ = true;
    }
    ready_.notify_all();
    for (auto& thread : threads_) thread.join();
}

void TaskPool::submit(std::function<void()> job) {
    {
        std::lock_guard guard(lock_);
        jobs_.push_back(std::move(job));
    }
    ready_.notify_one();
}

void TaskPool::run() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock guard(lock_);
            ready_.wait(guard, [this] { return closing_ || !jobs_.empty(); });
            if (jobs_.empty()) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        // Jobs answer their own failures; this is the last guard, so that a job that cannot even
        // report (memory gone while answering) ends alone and the worker stays.
        try {
            job();
        } catch (...) {
        }
    }
}

TaskPool& worker_pool() {
    // Never destroyed: a task may still be running when the process exits.
    static auto* pool = new TaskPool(std::max(4u, std::thread::hardware_concurrency()));
    return *pool;
}

TaskPool& blocking_pool() {
    static auto* pool = new TaskPool(16);
    return *pool;
}

}  // namespace sorvane
