#include "forget.hpp"

#include "cleanup/scan_progress.hpp"
#include "sources/files/walk_registry.hpp"

namespace sorvane {

void forget_everything() {
    forget_walks();
    stop_scan();
}

}  // namespace sorvane
