#pragma once

#include <optional>
#include <string>

#include "base/result.hpp"

namespace sorvane::platform {

// Puts `text` on the clipboard through Plasma's clipboard service (org.kde.klipper on the session
// bus), which owns the clipboard for a program without a window. Returns at once: the bus call runs
// on a detached thread. Fails only when that thread cannot start.
std::optional<Failure> copy_with_klipper(const std::string& text);

}  // namespace sorvane::platform
