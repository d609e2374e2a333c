#pragma once

#include "base/hit.hpp"

namespace sorvane {

// Open browser tabs are not offered on this platform: always an empty list.
Hits tabs_source();

}  // namespace sorvane
