#pragma once

#include "lib/source_types.hpp"
#include "lib/tokens.hpp"

namespace sorvane {

// Running programs whose name or path holds every token; at most 100.
Hits processes_source(const SourceIds& sources, const Tokens& tokens);

}  // namespace sorvane
