#pragma once

#include <string>

namespace sorvane::app {

// The shortcut cannot be had: one line on standard error with the reason in plain words, and the
// shortcut cell records the failure, so `status` reports no shortcut. The app runs on without it.
void shortcut_unavailable(const std::string& reason);

}  // namespace sorvane::app
