#pragma once

#include <optional>
#include <string>

namespace sorvane {

// The outcome of registering the global shortcut, written once by the window at start-up and read
// by `status`. Empty until then: the core host never writes it.
inline constexpr const char* HOTKEY_LABEL = "Ctrl Shift Space";

void hotkey_registered();
void hotkey_failed(std::string failure);

// The shortcut's label when it was registered; nothing while the cell is empty or holds a failure.
std::optional<std::string> hotkey_label();

}  // namespace sorvane
