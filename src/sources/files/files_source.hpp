#pragma once

#include <cstddef>

#include "base/source_types.hpp"
#include "base/tokens.hpp"

namespace sorvane {

// Files and folders by name, from the system index or the home walk.
SourceAnswer files_source(const SourceIds& sources, const Tokens& tokens, std::size_t limit);

// When there is no system index, waits until the walk of the home folder is complete, so a search
// that runs once sees every file there.
void complete_files_listing();

}  // namespace sorvane
