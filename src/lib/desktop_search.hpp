#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/hit.hpp"

namespace sorvane {

// One search for a desktop's search box (GNOME Shell's overview, KRunner): the window's sources
// and the Trash, through the same locate, ordered as the window lists them; the best `count`.
// `terms` are wiped once the search is done.
Hits desktop_search(std::vector<std::string>& terms, std::size_t count);

// Runs searches for a caller that only wants the newest: a search asked for while an earlier one
// still runs or waits cancels the earlier one, whose answer is "cancelled" at once and whose
// result, when it comes, is dropped. At most two searches run at a time (the newest and one
// cancelled one finishing); a newer one waits for a free slot, so calls arriving faster than
// searches end cannot pile up threads.
class NewestSearch {
  public:
    // An answer: the ticket of the call and its hits, or nothing when it was cancelled. Called on
    // the submitting thread (for cancellations) or on a search thread.
    using Deliver = std::function<void(std::uint64_t ticket, std::optional<Hits> hits)>;
    using Search = std::function<Hits()>;

    explicit NewestSearch(Deliver deliver);
    ~NewestSearch();  // waits for every running search
    NewestSearch(const NewestSearch&) = delete;
    NewestSearch& operator=(const NewestSearch&) = delete;

    void submit(std::uint64_t ticket, Search search);
    // Searches running or waiting.
    std::size_t busy() const;

  private:
    struct Job {
        std::uint64_t ticket;
        Search search;
    };
    bool start_locked(Job job);
    void run(Job job);

    Deliver deliver_;
    mutable std::mutex lock_;
    std::condition_variable ended_;
    std::size_t running_ = 0;
    std::optional<std::uint64_t> current_;  // the running search whose answer still counts
    std::optional<Job> waiting_;
};

}  // namespace sorvane
