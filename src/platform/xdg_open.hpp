#pragma once

#include <optional>
#include <string>

#include "base/result.hpp"

namespace sorvane {

// Starts `xdg-open` (found on PATH) with `argument` as its one argument, never through a shell:
// standard input inherited, standard output and error discarded, in a session of its own so it
// outlives the app's terminal. It is not waited for; a detached thread reaps it when it ends, so
// it never lingers as a zombie. Answers the system's description when it cannot be started.
std::optional<Failure> xdg_open(const std::string& argument);

}  // namespace sorvane
