#pragma once

namespace sorvane {

// `sorvane-core find WORDS...`: one search from a terminal or a script, printed one hit per line.
// `argv[0]` is "find". Returns the exit status: 0 when something was printed, 1 when nothing was
// found, 2 on bad usage.
int run_find(int argc, const char* const* argv);

}  // namespace sorvane
