#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "folder_walk.hpp"

namespace sorvane {

// The walk of `folder`, started on first use. Two spellings of one folder that differ only in
// doubled or trailing separators share a walk; letter case is significant.
WalkHandle walk_for(const std::string& folder);

// [count, complete] of the folder's walk; [0, false] without starting one when there is none.
std::pair<std::size_t, bool> walk_progress(std::string_view folder);

// Stops every walk, drops its paths and empties the registry.
void forget_walks();

// The registry key of a folder: its components joined by single separators.
std::string walk_key(std::string_view folder);

}  // namespace sorvane
