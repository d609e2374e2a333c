#include "home_walk.hpp"

#include "platform/environment.hpp"
#include "rank.hpp"
#include "walk_search.hpp"

namespace sorvane {

Hits home_walk_search(const Tokens& tokens, std::size_t limit) {
    const auto home = platform::home_folder();
    if (!home) return {};
    return rank_file_paths(search_walk(*home, tokens, 4 * limit), tokens, limit);
}

}  // namespace sorvane
