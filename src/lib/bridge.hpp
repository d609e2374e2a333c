#pragma once

#include <string_view>

#include "base/command.hpp"
#include "base/json.hpp"

namespace sorvane {

// Routes one call. Every call gets exactly one answer through `respond`, before this returns for
// inline commands, unknown names and bad arguments, later from the task otherwise. Returns whether
// the command name was known.
bool dispatch(std::string_view name, Json args, Responder respond);

// Runs a decoded command on its thread and answers through `respond`. A job that throws fails the
// call with one line naming its background task: task 12 panicked with message "...".
void run_on_thread(Thread thread, Job job, Responder respond);

}  // namespace sorvane
