#pragma once

#include <systemd/sd-bus.h>
#include <systemd/sd-event.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/hit.hpp"
#include "lib/desktop_search.hpp"

namespace sorvane::search_provider {

// The well-known name the desktops call, and the object each desktop's interface lives at.
std::string bus_name();
std::string object_path(const char* leaf);

// Writes `strv` (as sd-bus reads an array of texts) into a vector and frees it.
std::vector<std::string> take_strv(char** strv);

// The session-bus side of the service, on one thread: it owns the bus connection, answers search
// calls once their search ends, and stops after `idle` without calls.
class Service {
  public:
    // Builds the answer to a search call from its hits (nothing: the search was cancelled).
    using Answer = std::function<int(sd_bus_message* reply, const Hits& hits)>;

    Service(sd_event* event, sd_bus* bus, std::uint64_t idle_us);
    ~Service();
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;

    // Starts the search for a call (on `desk`: each desktop's calls cancel only their own
    // earlier ones) and answers the call when it ends. Returns what an sd-bus handler returns.
    int search(sd_bus_message* call, NewestSearch& desk, std::vector<std::string> terms,
               std::size_t count, Answer answer);
    // A call came: the idle time starts again.
    void touch();
    int start();

    NewestSearch& gnome_desk() { return *gnome_desk_; }
    NewestSearch& krunner_desk() { return *krunner_desk_; }

  private:
    struct Pending {
        sd_bus_message* call;
        Answer answer;
    };
    struct Done {
        std::uint64_t ticket;
        std::optional<Hits> hits;
    };

    void delivered(std::uint64_t ticket, std::optional<Hits> hits);
    void answer_done();
    bool busy() const;
    static int on_done(sd_event_source*, int, uint32_t, void* self);
    static int on_idle(sd_event_source*, uint64_t, void* self);

    sd_event* event_;
    sd_bus* bus_;
    std::uint64_t idle_us_;
    int wake_fd_ = -1;
    sd_event_source* idle_timer_ = nullptr;
    std::uint64_t next_ticket_ = 1;
    std::map<std::uint64_t, Pending> pending_;  // bus thread only
    std::mutex done_lock_;
    std::deque<Done> done_;
    // Made last and ended first: their searches deliver into what is above.
    std::unique_ptr<NewestSearch> gnome_desk_;
    std::unique_ptr<NewestSearch> krunner_desk_;
};

// Runs the service until it has been idle `idle_seconds`; the exit status.
int run_search_service(std::uint64_t idle_seconds);

}  // namespace sorvane::search_provider
