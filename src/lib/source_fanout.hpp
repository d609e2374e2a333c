#pragma once

#include <functional>
#include <string>
#include <vector>

#include "base/source_types.hpp"

namespace sorvane {

// One source as a search runs it: the label that starts its error texts, and its work.
struct SourceTask {
    const char* label;
    std::function<SourceAnswer()> body;
};

struct Gathered {
    Hits hits;
    std::vector<std::string> errors;
};

// Runs every task on a thread of its own, all at once, then waits for them in order: hits are
// appended in task order, failures become "<label>: <text>", a task that throws "<label>: source
// crashed". Every thread has ended when this returns.
Gathered fan_out(std::vector<SourceTask> tasks);

}  // namespace sorvane
