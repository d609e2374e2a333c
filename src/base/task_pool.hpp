#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace sorvane {

// A fixed set of threads taking jobs from one queue. Jobs must not throw; the bridge wraps them.
class TaskPool {
  public:
    explicit TaskPool(std::size_t threads);
    ~TaskPool();
    TaskPool(const TaskPool&) = delete;
    TaskPool& operator=(const TaskPool&) = delete;

    void submit(std::function<void()> job);

  private:
    void run();

    std::mutex lock_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> jobs_;
    bool closing_ = false;
    std::vector<std::thread> threads_;
};

// The pool that runs task commands, and the separate one their blocking bodies move to. Both live
// until the process ends.
TaskPool& worker_pool();
TaskPool& blocking_pool();

}  // namespace sorvane
