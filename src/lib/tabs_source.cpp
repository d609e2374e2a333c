/*
 * Satisfies the tabs source's interface with a plain empty result.
 */
#include "tabs_source.hpp"

namespace sorvane {

Hits tabs_source() {
    return Hits{};
}

}  // namespace sorvane
