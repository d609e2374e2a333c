#pragma once

#include <cstddef>

#include "base/source_types.hpp"
#include "base/tokens.hpp"

namespace sorvane {

// Visited pages from every browser profile; at most half the limit.
SourceAnswer history_source(const SourceIds& sources, const Tokens& tokens, std::size_t limit);

}  // namespace sorvane
