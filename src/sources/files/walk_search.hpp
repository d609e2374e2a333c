#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "base/tokens.hpp"
#include "path_store.hpp"

namespace sorvane {

// The first `take` paths, in walk order, whose lower-cased form holds every token.
std::vector<std::string> matching_paths(const PathStore& paths, const Tokens& tokens,
                                        std::size_t take);

// matching_paths over the walk of `folder` (started when there is none), under the walk's lock.
std::vector<std::string> search_walk(const std::string& folder, const Tokens& tokens,
                                     std::size_t take);

}  // namespace sorvane
