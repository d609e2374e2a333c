#pragma once

#include <string>

#include "folder_walk.hpp"

namespace sorvane {

// Starts the detached thread that lists `root` into `walk`.
void start_walker(const std::string& root, const WalkHandle& walk);

struct WalkLimits {
    std::size_t batch = WALK_BATCH;
    std::size_t cap = WALK_CAP;
    std::size_t threads = 0;  // listing threads, the calling one among them; 0: as the machine has
    std::size_t waiting_bytes = WALK_WAITING_BYTES;
};

// Lists `root` into `walk`, adding paths in batches, until the tree is listed, the cap is passed,
// or the walk is stopped; returns once it has. Several threads list folders at once; the paths,
// the additions and where the walk stops are those of one thread reading depth first, the
// last-found subfolder next.
void run_walker(const std::string& root, FolderWalk& walk, WalkLimits limits = {});

// run_walker as the walk's thread runs it: when memory runs out the walk ends there, complete with
// the paths it stored, and says so (`out_of_memory`), rather than ending the process.
void run_walker_guarded(const std::string& root, FolderWalk& walk);

// Names that are neither listed nor entered.
bool skipped_by_walk(const char* name);

}  // namespace sorvane
