#include "desktop_search.hpp"

#include <system_error>
#include <thread>

#include "base/secure_zero.hpp"
#include "base/tokens.hpp"
#include "locate.hpp"
#include "page_order.hpp"

namespace sorvane {
namespace {

constexpr std::size_t MAX_RUNNING = 2;

}  // namespace

Hits desktop_search(std::vector<std::string>& terms, std::size_t count) {
    std::string query;
    for (auto& term : terms) {
        query += term;
        query += ' ';
        secure_wipe(term);
    }
    Tokens tokens = make_tokens(query);
    secure_wipe(query);
    const SourceIds sources = {"files", "history", "proc", "trash"};
    // An empty query lists nothing, as in the window: the Trash alone is not asked for here.
    if (tokens.empty()) return {};
    LocateOutcome found = locate_tokens(tokens, sources, DEFAULT_LIMIT, std::nullopt);
    sort_as_page(found.hits, tokens, time_weight(sources), now_ms());
    tokens.wipe();
    if (found.hits.size() > count) found.hits.resize(count);
    return std::move(found.hits);
}

NewestSearch::NewestSearch(Deliver deliver) : deliver_(std::move(deliver)) {}

NewestSearch::~NewestSearch() {
    std::unique_lock guard(lock_);
    if (waiting_) {
        const auto ticket = waiting_->ticket;
        waiting_.reset();
        guard.unlock();
        deliver_(ticket, std::nullopt);
        guard.lock();
    }
    current_.reset();
    ended_.wait(guard, [this] { return running_ == 0; });
}

void NewestSearch::submit(std::uint64_t ticket, Search search) {
    std::vector<std::uint64_t> cancelled;
    {
        std::lock_guard guard(lock_);
        if (waiting_) cancelled.push_back(waiting_->ticket);
        waiting_.reset();
        if (current_) cancelled.push_back(*current_);
        current_.reset();
        Job job{ticket, std::move(search)};
        if (running_ >= MAX_RUNNING)
            waiting_ = std::move(job);
        else if (!start_locked(std::move(job)))
            cancelled.push_back(ticket);  // no thread to run it: it finds nothing
    }
    for (auto old : cancelled) deliver_(old, std::nullopt);
}

std::size_t NewestSearch::busy() const {
    std::lock_guard guard(lock_);
    return running_ + (waiting_ ? 1 : 0);
}

bool NewestSearch::start_locked(Job job) {
    const auto ticket = job.ticket;
    try {
        std::thread([this, job = std::move(job)]() mutable { run(std::move(job)); }).detach();
    } catch (const std::system_error&) {
        return false;
    }
    ++running_;
    current_ = ticket;
    return true;
}

void NewestSearch::run(Job job) {
    while (true) {
        std::optional<Hits> hits;
        try {
            hits = job.search();
        } catch (...) {
            hits = Hits{};  // a search that breaks finds nothing; the caller still gets its answer
        }
        std::optional<Job> next;
        bool counts = false;
        {
            std::lock_guard guard(lock_);
            counts = current_ == job.ticket;
            if (counts) current_.reset();
            if (waiting_) {
                // This thread's slot passes to the search that waited for one.
                next = std::move(waiting_);
                waiting_.reset();
                current_ = next->ticket;
            }
        }
        if (counts) deliver_(job.ticket, std::move(hits));
        if (!next) break;
        job = std::move(*next);
    }
    // The last touch of this object: once the lock is released the destructor may finish.
    std::lock_guard guard(lock_);
    --running_;
    ended_.notify_all();
}

}  // namespace sorvane
