#pragma once

#include "bridge.hpp"

namespace sorvane {

// Commands whose work has not landed yet: their arguments are decoded as the table declares, and
// they answer "not available yet". Each moves to its own module when its feature lands.
Result<Job> prepare_trash_restore(Json& args);

}  // namespace sorvane
