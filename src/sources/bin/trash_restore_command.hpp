#pragma once

#include <string>
#include <vector>

#include "base/command.hpp"

namespace sorvane {

// Puts items of the latest Trash listing back where they came from, in request order, never over
// anything. Answers their origin paths, or one sentence saying why nothing (more) was restored.
Result<Json> restore_items(const std::vector<std::string>& ids);

// The `trash_restore` command: {"ids": [text...]}.
Result<Job> prepare_trash_restore(Json& args);

}  // namespace sorvane
