#include "bin_source.hpp"

namespace sorvane {

// The Trash is not read yet; the source answers nothing until it is.
SourceAnswer bin_source(const SourceIds&, const Tokens&) {
    return Hits{};
}

}  // namespace sorvane
