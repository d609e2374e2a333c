#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "json.hpp"
#include "result.hpp"

namespace sorvane {

// Where a command's work runs: on the event-loop thread inside the dispatch call, as a task on the
// worker pool, or as a task whose body moves to the blocking pool.
enum class Thread { Inline, Task, TaskBlocking };

// A command whose arguments are decoded, ready to run on its thread.
using Job = std::function<Result<Json>()>;

// Decodes the arguments; on failure the command does not run.
using Prepare = Result<Job> (*)(Json& args);

struct CommandRow {
    std::string_view name;
    Thread thread;
    Prepare prepare;
};

// Receives the one answer of a call: a JSON value, or a sentence for the user.
using Responder = std::function<void(Result<Json>)>;

// Routes one call. Every call gets exactly one answer through `respond`, before this returns for
// inline commands, unknown names and bad arguments, later from the task otherwise. Returns whether
// the command name was known.
bool dispatch(std::string_view name, Json args, Responder respond);

// Runs a decoded command on its thread and answers through `respond`. A job that throws fails the
// call with one line naming its background task: task 12 panicked with message "...".
void run_on_thread(Thread thread, Job job, Responder respond);

}  // namespace sorvane
