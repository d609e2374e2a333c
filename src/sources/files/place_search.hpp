#pragma once

#include <cstddef>

#include "base/scope.hpp"
#include "base/source_types.hpp"
#include "base/tokens.hpp"

namespace sorvane {

inline constexpr const char* PLACE_GONE = "that place is no longer connected";

// A file search inside one place: from the system index when it covers the place, else from the
// place's walk.
SourceAnswer place_search(const Scope& scope, const Tokens& tokens, std::size_t limit);

}  // namespace sorvane
