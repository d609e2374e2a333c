/*
 * Takes a command from its name to its answer. `dispatch` looks up the row and decodes the
 * arguments on the calling thread, then `run_on_thread` runs the resulting job where the row says.
 * Jobs go through `run_guarded`, which turns an exception into a failure, so the responder is
 * still called.
 */
#include "bridge.hpp"

#include <atomic>
#include <exception>
#include <memory>
#include <system_error>
#include <thread>

#include "base/task_pool.hpp"
#include "command_table.hpp"

namespace sorvane {
namespace {

// Atomic because calls may come from several threads. Inline jobs use up a number too.
std::atomic<std::uint64_t> next_task_id{1};

// The one-line report of a body that ended abnormally, naming the background task.
Failure panic_report(std::uint64_t task, const char* message) {
    std::string text = "task " + std::to_string(task) + " panicked";
    // Dumping as JSON quotes the message and escapes its line breaks, which keeps the report on
    // one line.
    if (message != nullptr) text += " with message " + Json(std::string(message)).dump();
    return fail(std::move(text));
}

Result<Json> run_guarded(const Job& job, std::uint64_t task) {
    try {
        return job();
    } catch (const std::exception& error) {
        return panic_report(task, error.what());
    } catch (...) {
        return panic_report(task, nullptr);
    }
}

const CommandRow* find_command(std::string_view name) {
    for (const auto& row : command_table())
        if (row.name == name) return &row;
    return nullptr;
}

// A thread of its own for the body; the worker pool when no thread can be had.
void start_own_thread(std::function<void()> body) {
    // Shared so that the body outlives a failed thread start: the `catch` can still hand the same
    // body to the pool.
    auto shared = std::make_shared<std::function<void()>>(std::move(body));
    try {
        std::thread([shared] { (*shared)(); }).detach();
    } catch (const std::system_error&) {
        worker_pool().submit([shared] { (*shared)(); });
    }
}

}  // namespace

void run_on_thread(Thread thread, Job job, Responder respond) {
    auto task = next_task_id.fetch_add(1);
    if (thread == Thread::Inline) {
        respond(run_guarded(job, task));
        return;
    }
    auto body = [job = std::move(job), respond = std::move(respond), task] {
        respond(run_guarded(job, task));
    };
    if (thread == Thread::Task) {
        worker_pool().submit(std::move(body));
    } else if (thread == Thread::TaskWaiting) {
        start_own_thread(std::move(body));
    } else {
        // The task hands its body to the blocking pool and gives its worker back at once.
        worker_pool().submit(
            [body = std::move(body)]() mutable { blocking_pool().submit(std::move(body)); });
    }
}

bool dispatch(std::string_view name, Json args, Responder respond) {
    const CommandRow* row = find_command(name);
    if (row == nullptr) {
        respond(fail("Command " + std::string(name) + " not found"));
        return false;
    }
    // Wrapped in a lambda so that an exception while decoding becomes a failed `Result` and is
    // answered as bad arguments, not as a panicked task.
    Result<Job> job = [&]() -> Result<Job> {
        try {
            return row->prepare(args);
        } catch (const std::exception& error) {
            return fail("invalid args for command `" + std::string(name) + "`: " + error.what());
        }
    }();
    if (!job) {
        respond(Failure{job.error()});
        // True although the call failed: the return value only says that the name was known.
        return true;
    }
    run_on_thread(row->thread, std::move(*job), std::move(respond));
    return true;
}

}  // namespace sorvane
