#include "history_source.hpp"

namespace sorvane {

// Browser history is not read yet; the source answers nothing until it is.
SourceAnswer history_source(const SourceIds&, const Tokens&, std::size_t) {
    return Hits{};
}

}  // namespace sorvane
