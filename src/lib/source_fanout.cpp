/*
 * Runs search tasks side by side and merges their answers. Each Run owns its thread and the slot
 * that thread writes; fan_out starts them all before it finishes the first, and only the calling
 * thread touches the gathered lists.
 */
#include "source_fanout.hpp"

#include <exception>
#include <optional>
#include <thread>

namespace sorvane {
namespace {

// One task's thread and what it left behind; no outcome after the join means it crashed.
struct Run {
    SourceTask task;
    std::optional<SourceAnswer> outcome;
    std::thread thread;
    std::string start_failure;

    void start() {
        try {
            thread = std::thread([this] {
                // An exception that left the thread's function would end the whole program, so it
                // becomes an empty outcome instead.
                try {
                    outcome = task.body();
                } catch (...) {
                    outcome.reset();
                }
            });
        } catch (const std::exception& error) {
            start_failure = std::string("could not start: ") + error.what();
        }
    }

    void finish(Gathered& gathered) {
        const std::string label = task.label;
        // A thread that failed to start cannot be joined, so this case must return first.
        if (!start_failure.empty()) {
            gathered.errors.push_back(label + ": " + start_failure);
            return;
        }
        // The outcome may be read only after the join, since the thread writes it without a lock.
        thread.join();
        if (!outcome) {
            gathered.errors.push_back(label + ": source crashed");
        } else if (!outcome->ok()) {
            gathered.errors.push_back(label + ": " + outcome->error());
        } else {
            for (auto& hit : outcome->value()) gathered.hits.push_back(std::move(hit));
        }
    }
};

}  // namespace

Gathered fan_out(std::vector<SourceTask> tasks) {
    std::vector<Run> runs;
    runs.reserve(tasks.size());  // threads keep pointers to their Run: no reallocation after start
    for (auto& task : tasks) runs.push_back(Run{std::move(task), {}, {}, {}});
    for (auto& run : runs) run.start();
    Gathered gathered;
    for (auto& run : runs) run.finish(gathered);
    return gathered;
}

}  // namespace sorvane
