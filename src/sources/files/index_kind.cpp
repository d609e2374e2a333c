#include "index_kind.hpp"

namespace sorvane {

// No system index is read yet: every file search is served by the home walk.
IndexKind index_kind() {
    return IndexKind{};
}

}  // namespace sorvane
