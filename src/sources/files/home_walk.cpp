#include "home_walk.hpp"

#include <cstdlib>

#include "rank.hpp"
#include "walk_search.hpp"

namespace sorvane {

Hits home_walk_search(const Tokens& tokens, std::size_t limit) {
    const char* home = std::getenv("HOME");
    if (home == nullptr || *home == '\0') return {};
    return rank_file_paths(search_walk(home, tokens, 4 * limit), tokens, limit);
}

}  // namespace sorvane
