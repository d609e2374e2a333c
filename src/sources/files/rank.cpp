/*
 * Filters candidate paths by the tokens, sorts the rest by a comparison key and turns the best
 * into hits. Metadata is read after the sort and the cut, so its cost follows the limit and not
 * the number of candidates.
 */
#include "rank.hpp"

#include <algorithm>
#include <limits>
#include <optional>

#include "base/ordered_scan.hpp"
#include "base/unicode.hpp"
#include "file_hit.hpp"

namespace sorvane {
namespace {

std::size_t count_dot_names(std::string_view path) {
    std::size_t count = 0;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        // A lone "." is too short to count, while ".." does count; "/a/.b/.c/d" gives 2.
        if (end - start >= 2 && path[start] == '.') ++count;
        start = end + 1;
    }
    return count;
}

std::string_view after_last_slash(std::string_view path) {
    const auto slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Reads each path's metadata, a few dozen paths per thread: the reads, not the ranking, are
// most of a search with many matches.
Hits describe_in_order(const std::vector<RankKey>& kept) {
    constexpr std::size_t PATHS_PER_PART = 48;
    const std::size_t parts = (kept.size() + PATHS_PER_PART - 1) / PATHS_PER_PART;
    // Each part writes its own range of slots, so threads share no slot and the ranked order
    // survives whichever finishes first.
    std::vector<std::optional<Hit>> described(kept.size());
    scan_in_order(parts, scan_threads_available(), std::numeric_limits<std::size_t>::max(),
                  [&](std::size_t part) {
                      // The last part may be short: 100 paths make three parts of 48, 48 and 4.
                      const std::size_t end = std::min(kept.size(), (part + 1) * PATHS_PER_PART);
                      for (std::size_t i = part * PATHS_PER_PART; i < end; ++i)
                          described[i] = file_hit(std::string(kept[i].bytes));
                      return std::size_t{0};
                  });
    Hits hits;
    hits.reserve(kept.size());
    for (auto& hit : described)
        if (hit) hits.push_back(std::move(*hit));
    return hits;
}

}  // namespace

RankKey rank_key(std::string_view path, std::string_view lowered_name, const Tokens& tokens) {
    // The key keeps a view of the path, not a copy, so the path must outlive it.
    return RankKey{tokens.all_in(lowered_name) ? 0 : 1, count_dot_names(path), path.size(), path};
}

Hits rank_file_paths(const std::vector<std::string>& candidates, const Tokens& tokens,
                     std::size_t limit) {
    std::vector<RankKey> kept;
    kept.reserve(candidates.size());
    std::string lowered;
    for (const auto& path : candidates) {
        // Tokens may match anywhere in the path here; whether the name alone holds them all
        // decides just the first sort field.
        if (!lower_path_into(path, lowered) || !tokens.all_in(lowered)) continue;
        kept.push_back(rank_key(path, after_last_slash(lowered), tokens));
    }
    // The keys view the candidates and not the reused lower-case buffer, so they are still valid
    // here.
    std::stable_sort(kept.begin(), kept.end());
    if (kept.size() > limit) kept.resize(limit);
    return describe_in_order(kept);
}

}  // namespace sorvane
