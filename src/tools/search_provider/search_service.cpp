/*
 * Runs the event loop that takes search calls from the desktops and answers them when their
 * searches end. A call is parked in pending_ under a ticket while its desk searches; the result
 * comes back through delivered, which queues it under a lock and wakes the loop through an
 * eventfd. The loop thread then builds and sends the reply, so pending_ needs no lock. An idle
 * timer, pushed back by calls and by finished searches, ends the loop once nothing is running.
 */
#include "search_service.hpp"

#include <signal.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "gnome_provider.hpp"
#include "krunner_runner.hpp"

namespace sorvane::search_provider {

std::string bus_name() {
    return std::string(SORVANE_APP_ID) + ".SearchProvider";
}

// Object paths cannot contain dots, so the id org.sorvane.Sorvane with the leaf KRunner becomes
// /org/sorvane/Sorvane/KRunner.
std::string object_path(const char* leaf) {
    std::string path = "/" + std::string(SORVANE_APP_ID) + "/" + leaf;
    for (auto& c : path)
        if (c == '.') c = '/';
    return path;
}

// Takes ownership of the array and its texts, so the caller must not use them afterwards. Null
// gives an empty vector.
std::vector<std::string> take_strv(char** strv) {
    std::vector<std::string> texts;
    for (char** text = strv; text != nullptr && *text != nullptr; ++text) {
        texts.emplace_back(*text);
        std::memset(*text, 0, std::strlen(*text));  // search words do not linger in freed memory
        std::free(*text);
    }
    std::free(strv);
    return texts;
}

Service::Service(sd_event* event, sd_bus* bus, std::uint64_t idle_us)
    : event_(event), bus_(bus), idle_us_(idle_us) {
    // Both desks deliver through the same function, which works because their tickets come from
    // one counter and never collide.
    auto deliver = [this](std::uint64_t ticket, std::optional<Hits> hits) {
        delivered(ticket, std::move(hits));
    };
    gnome_desk_ = std::make_unique<NewestSearch>(deliver);
    krunner_desk_ = std::make_unique<NewestSearch>(deliver);
}

Service::~Service() {
    // While a desk lives, its searches may still deliver, which uses the queue and wake_fd_. Calls
    // still pending after that are dropped without a reply.
    gnome_desk_.reset();
    krunner_desk_.reset();
    for (auto& [ticket, pending] : pending_) sd_bus_message_unref(pending.call);
    sd_event_source_unref(idle_timer_);
    if (wake_fd_ >= 0) close(wake_fd_);
}

// Must succeed before any call is handled, since touch needs the timer and delivered needs the
// eventfd. Failures come back as negative errno values, as from sd-event.
int Service::start() {
    wake_fd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake_fd_ < 0) return -errno;
    int result = sd_event_add_io(event_, nullptr, wake_fd_, EPOLLIN, on_done, this);
    if (result < 0) return result;
    return sd_event_add_time_relative(event_, &idle_timer_, CLOCK_MONOTONIC, idle_us_, 0, on_idle,
                                      this);
}

void Service::touch() {
    sd_event_source_set_time_relative(idle_timer_, idle_us_);
    // A one-shot timer is switched off when it fires, so a new time alone would not start it
    // again.
    sd_event_source_set_enabled(idle_timer_, SD_EVENT_ONESHOT);
}

int Service::search(sd_bus_message* call, NewestSearch& desk, std::vector<std::string> terms,
                    std::size_t count, Answer answer) {
    const std::uint64_t ticket = next_ticket_++;
    // The extra reference keeps the call alive after the handler returns, so that it can still be
    // answered.
    pending_[ticket] = Pending{sd_bus_message_ref(call), std::move(answer)};
    desk.submit(ticket, [terms = std::move(terms), count]() mutable {
        return desktop_search(terms, count);
    });
    return 1;  // answered later, from answer_done
}

// Queues first and wakes second: the other way round, the loop could wake to an empty queue and
// leave this result waiting. Several writes may merge into one wake-up, which is enough because
// answer_done empties the queue.
void Service::delivered(std::uint64_t ticket, std::optional<Hits> hits) {
    {
        std::lock_guard guard(done_lock_);
        done_.push_back({ticket, std::move(hits)});
    }
    const std::uint64_t one = 1;
    [[maybe_unused]] auto written = write(wake_fd_, &one, sizeof one);
}

void Service::answer_done() {
    std::deque<Done> done;
    {
        std::lock_guard guard(done_lock_);
        // Swapping keeps the lock short, so searches can deliver while replies are being built.
        done.swap(done_);
    }
    for (auto& [ticket, hits] : done) {
        auto found = pending_.find(ticket);
        if (found == pending_.end()) continue;
        sd_bus_message* call = found->second.call;
        sd_bus_message* reply = nullptr;
        // A cancelled search answers with nothing found: the desktop has moved on already.
        if (sd_bus_message_new_method_return(call, &reply) >= 0 &&
            found->second.answer(reply, hits ? *hits : Hits{}) >= 0)
            sd_bus_send(bus_, reply, nullptr);
        // sd_bus_send holds its own reference, and unref accepts null, so this fits both a sent
        // reply and one never created.
        sd_bus_message_unref(reply);
        sd_bus_message_unref(call);
        pending_.erase(found);
    }
    touch();
}

bool Service::busy() const {
    return !pending_.empty() || gnome_desk_->busy() > 0 || krunner_desk_->busy() > 0;
}

int Service::on_done(sd_event_source*, int fd, uint32_t, void* self) {
    std::uint64_t count = 0;
    // Reading resets the counter; otherwise the descriptor stays readable and the loop spins. It
    // comes before the queue is emptied, so a delivery in between raises a new wake-up instead of
    // being wiped out.
    [[maybe_unused]] auto read_back = read(fd, &count, sizeof count);
    static_cast<Service*>(self)->answer_done();
    return 0;
}

int Service::on_idle(sd_event_source*, uint64_t, void* self) {
    auto* service = static_cast<Service*>(self);
    if (service->busy()) {
        service->touch();
        return 0;
    }
    // Let go of the name first, so a call from now on starts a fresh service.
    sd_bus_release_name(service->bus_, bus_name().c_str());
    return sd_event_exit(service->event_, 0);
}

namespace {

struct Loop {
    sd_event* event = nullptr;
    sd_bus* bus = nullptr;
    ~Loop() {
        // Flushing sends queued replies before the connection closes. Both calls accept null, so
        // early returns work too.
        sd_bus_flush_close_unref(bus);
        sd_event_unref(event);
    }
};

int failed(const char* what, int result) {
    std::fprintf(stderr, "sorvane-search-provider: %s: %s\n", what, std::strerror(-result));
    return 1;
}

}  // namespace

int run_search_service(std::uint64_t idle_seconds) {
    // Asked to stop, the loop ends as it does when idle. Blocked before any thread starts, so
    // every thread inherits the mask and the loop alone takes these signals.
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGTERM);
    sigaddset(&stop_signals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

    Loop loop;
    int result = sd_event_default(&loop.event);
    if (result < 0) return failed("no event loop", result);
    result = sd_bus_open_user(&loop.bus);
    if (result < 0) return failed("cannot reach the session bus", result);
    sd_bus_set_exit_on_disconnect(loop.bus, 1);
    // A signal source without a handler ends the loop, and sd-event requires the signal to be
    // blocked already.
    sd_event_add_signal(loop.event, nullptr, SIGTERM, nullptr, nullptr);
    sd_event_add_signal(loop.event, nullptr, SIGINT, nullptr, nullptr);

    // Declared after `loop`, so it is destroyed first, while the bus and the event loop still
    // exist.
    Service service(loop.event, loop.bus, idle_seconds * 1'000'000);
    if ((result = service.start()) < 0) return failed("cannot start", result);
    if ((result = add_gnome_provider(loop.bus, service)) < 0)
        return failed("cannot offer the GNOME Shell search provider", result);
    if ((result = add_krunner_runner(loop.bus, service)) < 0)
        return failed("cannot offer the KRunner runner", result);
    // The name is requested after both interfaces are registered, so callers that find it also
    // find the objects. Flags of 0 mean no queueing: a second copy fails here.
    if ((result = sd_bus_request_name(loop.bus, bus_name().c_str(), 0)) < 0)
        return failed(("cannot own " + bus_name()).c_str(), result);
    if ((result = sd_bus_attach_event(loop.bus, loop.event, SD_EVENT_PRIORITY_NORMAL)) < 0)
        return failed("cannot listen on the session bus", result);
    result = sd_event_loop(loop.event);
    return result < 0 ? failed("the event loop failed", result) : 0;
}

}  // namespace sorvane::search_provider
