#pragma once

#include <cstddef>

#include "base/hit.hpp"
#include "base/tokens.hpp"

namespace sorvane {

// The files source when there is no system index: a search of the walk of HOME.
Hits home_walk_search(const Tokens& tokens, std::size_t limit);

}  // namespace sorvane
