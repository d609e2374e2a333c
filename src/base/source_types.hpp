#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "hit.hpp"
#include "result.hpp"

namespace sorvane {

// What one source gives back: its hits, or one sentence saying why it failed.
using SourceAnswer = Result<Hits>;

// The source ids the page switched on, compared exactly.
using SourceIds = std::vector<std::string>;

inline bool wants(const SourceIds& sources, std::string_view id) {
    return std::find(sources.begin(), sources.end(), id) != sources.end();
}

}  // namespace sorvane
