/*
 * Searches the walk of the home folder and ranks the result, or polls until that walk has ended.
 */
#include "home_walk.hpp"

#include <chrono>
#include <thread>

#include "platform/environment.hpp"
#include "rank.hpp"
#include "walk_registry.hpp"
#include "walk_search.hpp"

namespace sorvane {

Hits home_walk_search(const Tokens& tokens, std::size_t limit) {
    const auto home = platform::home_folder();
    if (!home) return {};
    return rank_file_paths(search_walk(*home, tokens, 4 * limit), tokens, limit);
}

void wait_for_home_walk() {
    const auto home = platform::home_folder();
    if (!home) return;
    WalkHandle walk = walk_for(*home);
    while (true) {
        {
            std::lock_guard guard(walk->lock);
            // Also true for a stopped or dropped walk, which would otherwise keep this loop
            // waiting for a completion that never comes.
            if (walk->ended()) return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

}  // namespace sorvane
