#include "walk_search.hpp"

#include <algorithm>

#include "base/ordered_scan.hpp"
#include "chunk_matcher.hpp"
#include "walk_registry.hpp"

namespace sorvane {
namespace {

// A long list is scanned on several threads, a chunk at a time; a short one is not worth a thread.
std::size_t scan_threads(std::size_t chunks) {
    return std::min(scan_threads_available(), chunks / 2 + 1);
}

// Lays the chunks' matches end to end in walk order, with the paths that hold a character that
// lower-cases into ASCII checked in full and put in their places, and keeps the first `take`.
std::vector<std::string> merge_in_walk_order(const PathStore& paths, const ChunkMatcher& matcher,
                                             const std::vector<std::vector<std::uint32_t>>& found,
                                             std::size_t chunks_scanned, std::size_t take) {
    std::vector<std::string> merged;
    const auto& special = paths.folds_to_ascii();
    std::size_t next_special = 0;
    std::string scratch;
    auto specials_before = [&](std::size_t index) {
        while (next_special < special.size() && special[next_special] < index &&
               merged.size() < take) {
            std::string_view path = paths.at(special[next_special++]);
            if (matcher.matches_in_full(path, scratch)) merged.emplace_back(path);
        }
    };
    for (std::size_t c = 0; c < chunks_scanned && merged.size() < take; ++c) {
        for (std::uint32_t index : found[c]) {
            specials_before(index);
            if (merged.size() >= take) break;
            merged.emplace_back(paths.at(index));
        }
    }
    const bool whole_list = chunks_scanned == paths.chunks().size();
    specials_before(whole_list ? paths.size() : paths.chunks()[chunks_scanned].first_path);
    return merged;
}

}  // namespace

std::vector<std::string> matching_paths(const PathStore& paths, const Tokens& tokens,
                                        std::size_t take) {
    if (take == 0 || tokens.empty()) return {};
    const ChunkMatcher matcher(paths, tokens);
    const std::size_t chunks = paths.chunks().size();
    std::vector<std::vector<std::uint32_t>> found(chunks);
    const std::size_t scanned =
        scan_in_order(chunks, scan_threads(chunks), take, [&](std::size_t c) {
            found[c] = matcher.scan(c, take);
            return found[c].size();
        });
    return merge_in_walk_order(paths, matcher, found, scanned, take);
}

std::vector<std::string> search_walk(const std::string& folder, const Tokens& tokens,
                                     std::size_t take) {
    WalkHandle walk = walk_for(folder);
    std::lock_guard guard(walk->lock);
    return matching_paths(walk->paths, tokens, take);
}

}  // namespace sorvane
