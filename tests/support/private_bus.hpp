/*
 * Stands in for a desktop session, so a test can see which programs and bus calls the code under
 * test makes. PrivateSessionBus starts a dbus-daemon and learns its address; FakeFileManager
 * connects to that address and answers from a thread of its own, passing recorded calls to the
 * test through a locked queue. FakeProgram works without the bus: a shell script logs its
 * arguments to files, which the test polls. The bus has to be running before a FakeFileManager is
 * built, and waits for calls or runs give up after PATIENCE.
 */
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "fixture.hpp"
#include "host_process.hpp"

namespace sorvane::testing {

using namespace std::chrono_literals;
using Arguments = std::vector<std::string>;

// Long enough for any loaded machine; only reached when something that should happen never does.
constexpr auto PATIENCE = 20s;

// A session bus of the test's own, so nothing reaches the user's desktop. It activates only the
// services of `services` (a folder of .service files, none when empty), and starts them with the
// test's environment changed by `environment` ("NAME=value" entries).
class PrivateSessionBus {
  public:
    explicit PrivateSessionBus(const TempDir& dir, const std::string& services = "",
                               const std::vector<std::string>& environment = {}) {
        // The path goes into the XML as it stands. The config names no standard service folders,
        // so an empty `services` leaves nothing to activate.
        const std::string service_dir =
            services.empty() ? "" : "  <servicedir>" + services + "</servicedir>\n";
        std::string config = dir.file("bus.conf", R"(<!DOCTYPE busconfig PUBLIC
 "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=)" + (dir / "bus") + R"(</listen>
  <auth>EXTERNAL</auth>
)" + service_dir + R"(  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)");
        int out[2];
        // O_CLOEXEC closes both pipe ends in the daemon at exec; the copy that adddup2 makes on
        // descriptor 1 does not inherit the flag and stays open.
        if (pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        std::string config_option = "--config-file=" + config;
        char* argv[] = {const_cast<char*>("dbus-daemon"), config_option.data(),
                        const_cast<char*>("--nofork"), const_cast<char*>("--print-address"),
                        nullptr};
        std::vector<std::string> env = merged_environment(environment);
        // envp points into the strings of `env`, which must stay unchanged until the spawn has
        // returned.
        std::vector<char*> envp;
        for (auto& entry : env) envp.push_back(entry.data());
        envp.push_back(nullptr);
        int error = posix_spawnp(&pid_, "dbus-daemon", &actions, nullptr, argv, envp.data());
        posix_spawn_file_actions_destroy(&actions);
        // With the parent's write end closed, a daemon that exits before printing its address
        // gives end of file below instead of an endless wait.
        close(out[1]);
        if (error != 0) {
            close(out[0]);
            pid_ = -1;
            return;
        }
        // The daemon prints its address once it is listening, so reading up to the newline also
        // waits until clients can connect. fclose closes out[0] too.
        FILE* from_daemon = fdopen(out[0], "r");
        int c;
        while ((c = std::fgetc(from_daemon)) != EOF && c != '\n') address_ += static_cast<char>(c);
        std::fclose(from_daemon);
    }
    ~PrivateSessionBus() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

    // False when the daemon could not be spawned or ended without printing an address; the
    // constructor does not throw for either.
    bool running() const { return !address_.empty(); }
    const std::string& address() const { return address_; }

  private:
    pid_t pid_ = -1;
    std::string address_;
};

// One recorded call: the bus member name (ShowItems or ShowFolders), the URIs in the order sent,
// and the startup id.
struct BusCall {
    std::string method;
    Arguments uris;
    std::string startup_id;
};

// Owns org.freedesktop.FileManager1 on the private bus and records each ShowItems and ShowFolders
// call. With `hold`, it keeps each call that long before it replies, as a file manager that is
// still starting up does.
class FakeFileManager {
  public:
    FakeFileManager(const std::string& address, std::chrono::milliseconds hold = 0ms)
        : hold_(hold) {
        // As a bus client the connection says Hello to the daemon, which it must do before it can
        // own a name.
        if (sd_bus_new(&bus_) < 0 || sd_bus_set_address(bus_, address.c_str()) < 0 ||
            sd_bus_set_bus_client(bus_, 1) < 0 || sd_bus_start(bus_) < 0)
            throw std::runtime_error("cannot connect to the private bus");
        // The object is added before the name is requested, so a caller that sees the name finds a
        // handler behind it.
        if (sd_bus_add_object(bus_, nullptr, "/org/freedesktop/FileManager1", on_message, this) <
                0 ||
            sd_bus_request_name(bus_, "org.freedesktop.FileManager1", 0) < 0)
            throw std::runtime_error("cannot serve FileManager1");
        // Started last: from here on the loop thread alone uses bus_ and held_, until the
        // destructor has joined it.
        loop_ = std::thread([this] { run(); });
    }
    ~FakeFileManager() {
        // The join comes before the cleanup because the loop still uses held_ and bus_. Calls
        // still on hold are dropped without a reply.
        stopping_ = true;
        loop_.join();
        for (auto& held : held_) sd_bus_message_unref(held.call);
        sd_bus_flush_close_unref(bus_);
    }
    FakeFileManager(const FakeFileManager&) = delete;
    FakeFileManager& operator=(const FakeFileManager&) = delete;

    // Removes and returns the oldest recorded call, waiting if there is none yet. Calls are
    // recorded on arrival, so one can be returned here while its reply is still on hold.
    BusCall next_call() {
        std::unique_lock guard(lock_);
        if (!arrived_.wait_for(guard, PATIENCE, [this] { return !calls_.empty(); }))
            throw std::runtime_error("the file manager was never called");
        BusCall call = calls_.front();
        calls_.erase(calls_.begin());
        return call;
    }
    // Turns true with the first reply and stays so, whatever calls follow.
    bool has_replied() const { return replied_; }

  private:
    // A call awaiting its reply. It owns one reference to the message, dropped after the reply or
    // in the destructor.
    struct Held {
        sd_bus_message* call;
        std::chrono::steady_clock::time_point until;
    };

    // Runs on the loop thread, inside sd_bus_process. Returning 0 leaves the message to other
    // handlers.
    static int on_message(sd_bus_message* message, void* self, sd_bus_error*) {
        auto* manager = static_cast<FakeFileManager*>(self);
        const char* interface = "org.freedesktop.FileManager1";
        if (!sd_bus_message_is_method_call(message, interface, "ShowItems") &&
            !sd_bus_message_is_method_call(message, interface, "ShowFolders"))
            return 0;
        BusCall call{sd_bus_message_get_member(message), {}, {}};
        char** uris = nullptr;
        const char* startup_id = nullptr;
        if (sd_bus_message_read_strv(message, &uris) < 0 ||
            sd_bus_message_read(message, "s", &startup_id) < 0)
            return sd_bus_reply_method_errorf(message, SD_BUS_ERROR_INVALID_ARGS, "bad arguments");
        // read_strv hands over both the array and its strings, so each string is freed once
        // copied, then the array. startup_id belongs to the message and is only copied.
        for (char** uri = uris; uri != nullptr && *uri != nullptr; ++uri) {
            call.uris.emplace_back(*uri);
            free(*uri);
        }
        free(uris);
        call.startup_id = startup_id;
        {
            std::lock_guard guard(manager->lock_);
            manager->calls_.push_back(call);
        }
        manager->arrived_.notify_all();
        // The extra reference keeps the message alive after this handler returns. With a hold of
        // 300 ms, a call arriving at 1000 ms is due at 1300 ms; with no hold it is due on the next
        // pass of the loop.
        manager->held_.push_back(
            {sd_bus_message_ref(message), std::chrono::steady_clock::now() + manager->hold_});
        // Marks the call as handled, so sd-bus sends no error of its own while the reply is
        // pending.
        return 1;
    }

    void reply_when_due() {
        auto now = std::chrono::steady_clock::now();
        for (auto it = held_.begin(); it != held_.end();) {
            if (it->until > now) {
                ++it;
                continue;
            }
            sd_bus_reply_method_return(it->call, "");
            sd_bus_message_unref(it->call);
            replied_ = true;
            it = held_.erase(it);
        }
    }

    void run() {
        while (!stopping_) {
            reply_when_due();
            // A positive result means work was done and more may be queued, so the loop goes round
            // without sleeping. Otherwise it waits at most 50000 microseconds (50 ms), which
            // bounds how late a due reply or stopping_ is noticed on a quiet bus.
            if (sd_bus_process(bus_, nullptr) > 0) continue;
            sd_bus_wait(bus_, 50000);
        }
    }

    sd_bus* bus_ = nullptr;
    std::chrono::milliseconds hold_;
    std::vector<Held> held_;  // touched by the loop thread only
    std::mutex lock_;
    std::condition_variable arrived_;
    std::vector<BusCall> calls_;
    std::atomic<bool> replied_{false};
    std::atomic<bool> stopping_{false};
    std::thread loop_;
};

// A program on PATH (in the folder's "bin") that writes the arguments of each run to a file of
// its own, and does nothing else.
class FakeProgram {
  public:
    FakeProgram(const TempDir& dir, const std::string& name)
        : log_(dir.folder(name + "-log")), bin_(dir.folder("bin")), name_(name) {
        // Each run logs under its shell's process id, first as ".part" and then renamed, so a
        // reader never takes a half-written log for a finished one. NUL ends each field, which
        // keeps spaces, newlines and empty arguments intact. mv has a full path because PATH may
        // hold little else.
        std::string script = dir.file("bin/" + name, R"(#!/bin/sh
log=')" + log_ + R"(/'$$
{ printf '%s\0' "$#"; for a in "$@"; do printf '%s\0' "$a"; done; } > "$log.part"
/bin/mv "$log.part" "$log"
)");
        chmod(script.c_str(), 0755);
    }

    const std::string& bin() const { return bin_; }

    // Waits until `count` runs have been logged; each run's arguments, in no set order.
    std::vector<Arguments> runs(std::size_t count) const {
        auto deadline = std::chrono::steady_clock::now() + PATIENCE;
        std::vector<Arguments> found;
        // At the deadline this returns whatever was found, so the caller must check the size; it
        // can also exceed `count`.
        while ((found = logged()).size() < count && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(20ms);
        return found;
    }

  private:
    std::vector<Arguments> logged() const {
        std::vector<Arguments> found;
        for (const auto& entry : std::filesystem::directory_iterator(log_)) {
            if (entry.path().extension() == ".part") continue;
            std::ifstream in(entry.path(), std::ios::binary);
            std::string content((std::istreambuf_iterator<char>(in)), {});
            Arguments fields;
            std::stringstream split(content);
            // The arguments "a" and "b c" are logged as "2", "a", "b c": three fields, and 3 - 1
            // matches the leading count. A run without arguments logs just "0" and gives an empty
            // list.
            for (std::string field; std::getline(split, field, '\0');) fields.push_back(field);
            // The count, then the arguments: what the program itself received.
            if (fields.empty() || std::to_string(fields.size() - 1) != fields[0])
                throw std::runtime_error("broken " + name_ + " log");
            found.emplace_back(fields.begin() + 1, fields.end());
        }
        return found;
    }

    std::string log_;
    std::string bin_;
    std::string name_;
};

// An xdg-open on PATH that writes the arguments of each run to a file of its own.
class FakeXdgOpen : public FakeProgram {
  public:
    explicit FakeXdgOpen(const TempDir& dir) : FakeProgram(dir, "xdg-open") {}

    std::vector<std::string> environment(const std::string& bus_address) const {
        // bin() comes first, so the fake is found before an installed xdg-open.
        return {"PATH=" + bin() + ":/usr/bin:/bin", "DBUS_SESSION_BUS_ADDRESS=" + bus_address};
    }
};

}  // namespace sorvane::testing
