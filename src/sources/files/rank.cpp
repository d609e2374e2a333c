#include "rank.hpp"

#include <algorithm>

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
        if (end - start >= 2 && path[start] == '.') ++count;
        start = end + 1;
    }
    return count;
}

std::string_view after_last_slash(std::string_view path) {
    const auto slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

RankKey rank_key(std::string_view path, std::string_view lowered_name, const Tokens& tokens) {
    return RankKey{tokens.all_in(lowered_name) ? 0 : 1, count_dot_names(path), path.size(), path};
}

Hits rank_file_paths(const std::vector<std::string>& candidates, const Tokens& tokens,
                     std::size_t limit) {
    std::vector<RankKey> kept;
    kept.reserve(candidates.size());
    std::string lowered;
    for (const auto& path : candidates) {
        if (!lower_utf8_into(path, lowered) || !tokens.all_in(lowered)) continue;
        kept.push_back(rank_key(path, after_last_slash(lowered), tokens));
    }
    std::stable_sort(kept.begin(), kept.end());
    if (kept.size() > limit) kept.resize(limit);
    Hits hits;
    hits.reserve(kept.size());
    for (const auto& key : kept)
        if (auto hit = file_hit(std::string(key.bytes))) hits.push_back(std::move(*hit));
    return hits;
}

}  // namespace sorvane
