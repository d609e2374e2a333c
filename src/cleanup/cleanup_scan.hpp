#pragma once

#include "base/command.hpp"

namespace sorvane {

// The clean-up scan's three commands: the scan itself, its progress and its stop.
Result<Job> prepare_cleanup_scan(Json& args);
Result<Job> prepare_cleanup_progress(Json& args);
Result<Job> prepare_cleanup_stop(Json& args);

}  // namespace sorvane
