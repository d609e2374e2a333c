#pragma once

#include <cstddef>

#include "base/hit.hpp"
#include "base/tokens.hpp"

namespace sorvane {

// The files source when there is no system index: a search of the walk of HOME.
Hits home_walk_search(const Tokens& tokens, std::size_t limit);

// Waits until the walk of HOME (started when there is none) has listed everything, for a search
// that runs once and cannot come back for more, as the command line's does.
void wait_for_home_walk();

}  // namespace sorvane
