#include "processes_source.hpp"

namespace sorvane {

// The process list is not read yet; the source answers nothing until it is.
Hits processes_source(const SourceIds&, const Tokens&) {
    return Hits{};
}

}  // namespace sorvane
