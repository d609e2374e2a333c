#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "base/hit.hpp"
#include "base/tokens.hpp"

namespace sorvane {

// Orders candidate paths: names holding every token first, then fewer dot-named components, then
// shorter paths, then byte order.
struct RankKey {
    int name_flag;
    std::size_t dot_names;
    std::size_t length;
    std::string_view bytes;

    auto operator<=>(const RankKey&) const = default;
};

RankKey rank_key(std::string_view path, std::string_view lowered_name, const Tokens& tokens);

// Keeps candidates whose lower-cased form holds every token, ranks them, cuts to `limit` and
// describes each; paths whose metadata cannot be read are left out, not replaced.
Hits rank_file_paths(const std::vector<std::string>& candidates, const Tokens& tokens,
                     std::size_t limit);

}  // namespace sorvane
