#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sorvane {

// The keys of a shortcut as a desktop describes them ("Ctrl+Shift+Space", "<Control><Alt>k",
// "CTRL+SHIFT+space"), written as the page shows them: key names separated by single spaces
// ("Ctrl Shift Space"), modifiers and letters in their usual spelling. Nothing when the description
// names no key.
std::optional<std::string> shortcut_keys_label(std::string_view description);

}  // namespace sorvane
