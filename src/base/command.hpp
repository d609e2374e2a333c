#pragma once

#include <functional>
#include <string_view>

#include "json.hpp"
#include "result.hpp"

namespace sorvane {

// Where a command's work runs: on the event-loop thread inside the dispatch call, as a task on the
// worker pool, as a task whose body moves to the blocking pool, or as a task that mostly waits for
// threads of its own (a search waiting on its sources) and so runs on a thread of its own, never
// holding a worker that quick commands need.
enum class Thread { Inline, Task, TaskBlocking, TaskWaiting };

// A command whose arguments are decoded, ready to run on its thread.
using Job = std::function<Result<Json>()>;

// Decodes the arguments; on failure the command does not run.
using Prepare = Result<Job> (*)(Json& args);

// One row of the command table: each module that owns a command offers its `Prepare`.
struct CommandRow {
    std::string_view name;
    Thread thread;
    Prepare prepare;
};

// Receives the one answer of a call: a JSON value, or a sentence for the user.
using Responder = std::function<void(Result<Json>)>;

}  // namespace sorvane
