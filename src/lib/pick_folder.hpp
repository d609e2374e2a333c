#pragma once

#include <functional>
#include <optional>
#include <string>

#include "base/command.hpp"

namespace sorvane {

inline constexpr const char* PICKER_TITLE = "Choose a folder for Sorvane to search";
inline constexpr const char* NO_WINDOW_FOR_PICKER =
    "No window is open, so there is no folder picker to show.";

// Shows the system's folder picker with this title and waits until it closes: the chosen local
// path, or nothing when the user cancelled or chose something that is not a local folder.
using FolderPicker = std::function<std::optional<std::string>(const std::string& title)>;

// The window installs its picker at start-up; without one (the core host) `pick_folder` answers
// that no window is open.
void set_folder_picker(FolderPicker picker);

// The command `pick_folder`: one place record for the chosen folder, or null.
Result<Job> prepare_pick_folder(Json& args);

}  // namespace sorvane
