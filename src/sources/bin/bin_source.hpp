#pragma once

#include "base/source_types.hpp"
#include "base/tokens.hpp"

namespace sorvane {

// Items in the Trash whose name or origin holds every token, newest first; at most 300.
SourceAnswer bin_source(const SourceIds& sources, const Tokens& tokens);

}  // namespace sorvane
