#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "folder_walk.hpp"

namespace sorvane {

// The walk of `folder`, started on first use. Every spelling of one folder shares its walk: those
// that differ only in doubled or trailing separators or "." elements by key, and any other ("..",
// a link to it) by the folder itself. Letter case is significant in keys.
WalkHandle walk_for(const std::string& folder);

// [count, complete] of the folder's walk; [0, false] without starting one when there is none.
std::pair<std::size_t, bool> walk_progress(std::string_view folder);

// Stops every walk, drops its paths and empties the registry.
void forget_walks();

// The registry key of a folder: its components other than "." joined by single separators.
std::string walk_key(std::string_view folder);

}  // namespace sorvane
