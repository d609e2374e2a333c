#include "bounded_queries.hpp"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <thread>

#include "profile_query.hpp"

namespace sorvane {
namespace {

// Time for a statement that SQLite stopped at the deadline to come back, past which its thread is
// taken to be blocked in the file system.
constexpr std::chrono::milliseconds STOP_GRACE{500};

// Databases whose abandoned search is still blocked.
struct StalledDatabases {
    std::mutex lock;
    std::set<std::string> paths;
};

StalledDatabases& stalled() {
    // Never destroyed: an abandoned thread may end after static destruction.
    static auto* shared = new StalledDatabases();
    return *shared;
}

bool is_stalled(const std::string& database) {
    std::lock_guard guard(stalled().lock);
    return stalled().paths.count(database) != 0;
}

// One profile's search, shared by its thread and the waiting search. The outcome lock is always
// taken before the stalled-database lock.
struct Pending {
    std::mutex lock;
    std::condition_variable finished;
    std::optional<Result<Hits>> outcome;
    bool abandoned = false;
    std::thread thread;
};

void run(const std::shared_ptr<Pending>& pending, const HistoryProfile& profile,
         const Tokens& tokens, std::size_t cap, HistoryClock::time_point deadline) {
    auto found = query_profile(profile, tokens, cap, deadline);
    std::lock_guard guard(pending->lock);
    if (pending->abandoned) {
        std::lock_guard stalled_guard(stalled().lock);
        stalled().paths.erase(profile.database);
        return;
    }
    pending->outcome = std::move(found);
    pending->finished.notify_all();
}

std::shared_ptr<Pending> start(const HistoryProfile& profile, const Tokens& tokens, std::size_t cap,
                               HistoryClock::time_point deadline) {
    auto pending = std::make_shared<Pending>();
    // The thread holds its own copy of the words; Tokens wipes them when it ends.
    Tokens words(std::vector<std::string>(tokens.words()));
    try {
        pending->thread =
            std::thread([pending, profile, words = std::move(words), cap, deadline]() mutable {
                run(pending, profile, words, cap, deadline);
            });
    } catch (const std::system_error&) {
        pending->outcome = query_profile(profile, tokens, cap, deadline);
    }
    return pending;
}

Result<Hits> wait_for(Pending& pending, const HistoryProfile& profile,
                      HistoryClock::time_point give_up) {
    std::unique_lock guard(pending.lock);
    pending.finished.wait_until(guard, give_up, [&] { return pending.outcome.has_value(); });
    if (pending.outcome) {
        guard.unlock();
        if (pending.thread.joinable()) pending.thread.join();
        return std::move(*pending.outcome);
    }
    pending.abandoned = true;
    {
        std::lock_guard stalled_guard(stalled().lock);
        stalled().paths.insert(profile.database);
    }
    pending.thread.detach();
    return fail(past_deadline_text());
}

}  // namespace

std::vector<Result<Hits>> query_profiles(const std::vector<HistoryProfile>& profiles,
                                         const Tokens& tokens, std::size_t cap) {
    const auto deadline = HistoryClock::now() + HISTORY_DEADLINE;
    std::vector<std::shared_ptr<Pending>> pending;
    pending.reserve(profiles.size());
    for (const auto& profile : profiles)
        pending.push_back(is_stalled(profile.database) ? nullptr
                                                       : start(profile, tokens, cap, deadline));
    std::vector<Result<Hits>> out;
    out.reserve(profiles.size());
    for (std::size_t i = 0; i < profiles.size(); ++i) {
        if (!pending[i]) {
            out.emplace_back(fail(past_deadline_text()));
            continue;
        }
        out.push_back(wait_for(*pending[i], profiles[i], deadline + STOP_GRACE));
    }
    return out;
}

}  // namespace sorvane
