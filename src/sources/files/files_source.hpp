#pragma once

#include <cstddef>

#include "base/source_types.hpp"
#include "base/tokens.hpp"

namespace sorvane {

// Files and folders by name, from the system index or the home walk.
SourceAnswer files_source(const SourceIds& sources, const Tokens& tokens, std::size_t limit);

}  // namespace sorvane
