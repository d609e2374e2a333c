/*
 * Ends a failed portal or X11 binding the same way: one printed line, then the cell.
 */
#include "shortcut_outcome.hpp"

#include <cstdio>

#include "lib/hotkey_cell.hpp"

namespace sorvane::app {

void shortcut_unavailable(const std::string& reason) {
    std::fprintf(stderr, "Sorvane: shortcut %s unavailable: %s\n", HOTKEY_LABEL, reason.c_str());
    hotkey_failed(reason);
}

}  // namespace sorvane::app
