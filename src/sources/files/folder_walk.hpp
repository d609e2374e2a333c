#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>

#include "path_store.hpp"

namespace sorvane {

inline constexpr std::size_t WALK_BATCH = 4096;
inline constexpr std::size_t WALK_CAP = 1'000'000;
// Path bytes of listed folders that may wait for an earlier folder to be added. Enough that the
// threads seldom wait for the adding: with 4 MiB they sat idle most of a million-entry walk, as one
// large folder early in walk order held them back, and the walk took four times as long. The
// buffers are reused, and the walk's resident memory once it ends is the same.
inline constexpr std::size_t WALK_WAITING_BYTES = std::size_t{32} << 20;

// One folder listed into memory by its walker thread while searches read what is there so far.
// Shared by the registry, the walker and any search in progress; one lock guards every field.
struct FolderWalk {
    std::mutex lock;
    PathStore paths;
    bool complete = false;
    bool stop = false;           // set by forget; the walker ends at its next addition
    bool out_of_memory = false;  // the walk ended early, keeping what it had, when memory ran out
    // Set when the walker ended without listing a folder it could reach (no descriptors or memory
    // were to be had): such a walk is never complete, and the next search walks the folder again.
    bool dropped = false;

    // The walker adds no more paths: listed whole, cut short, stopped by forget, or ended without
    // a folder it could not open. Read with `lock` held.
    bool ended() const { return complete || stop || dropped; }
};

using WalkHandle = std::shared_ptr<FolderWalk>;

}  // namespace sorvane
