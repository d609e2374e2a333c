#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/result.hpp"

namespace sorvane::platform {

// Starts `program` (found on PATH) with `arguments` exactly as given, never through a shell:
// standard input inherited, standard output and error discarded, in a session of its own so it
// outlives whoever started it. It is not waited for; a detached thread reaps it when it ends.
// Answers the system's description when it cannot be started.
std::optional<Failure> start_detached(const std::string& program,
                                      const std::vector<std::string>& arguments);

}  // namespace sorvane::platform
