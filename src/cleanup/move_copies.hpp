#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/result.hpp"

namespace sorvane {

// One file to move to the Trash, and the copy of it that stays (none for a file of the largest
// list, which has no twin).
struct TrashItem {
    std::string path;
    std::optional<std::string> keep;
};

struct TrashResult {
    std::vector<std::string> moved;                            // in request order
    std::vector<std::pair<std::string, std::string>> skipped;  // path and reason, in request order
    std::uint64_t freed = 0;  // sizes of the moved files that had no other name, each read just
                              // before its move
};

// Moves one path into the Trash; answers where it went, or why it could not.
using MoveToTrash = std::function<Result<std::string>(const std::string& path)>;

// Called for an item after its checks passed, just before the last look and the move; lets a test
// change the files at that moment.
using BeforeMove = std::function<void(const TrashItem& item)>;

// Tests each item again against the latest scan, the file system and, for a copy, the full
// contents of the copy that stays, and moves only what passes. Nothing is ever deleted; an item
// that is not moved is left as it was and comes back with its reason.
TrashResult move_copies(const std::vector<TrashItem>& items, const MoveToTrash& move_to_trash,
                        const BeforeMove& before_move = {});

}  // namespace sorvane
