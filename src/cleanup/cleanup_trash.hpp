#pragma once

#include "base/command.hpp"
#include "base/result.hpp"
#include "move_copies.hpp"

namespace sorvane {

// Moves the ticked copies of the latest scan to the Trash, each checked again first.
Result<Job> prepare_cleanup_trash(Json& args);

// The request's items: each an object {"path", "keep"} or a two-element array [path, keep].
Result<std::vector<TrashItem>> decode_trash_items(Json& args);

Json to_json(const TrashResult& result);

}  // namespace sorvane
