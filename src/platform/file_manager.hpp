#pragma once

#include <optional>
#include <string>

#include "base/result.hpp"

namespace sorvane {

// Asks the file manager, over the session bus's FileManager1 interface, to open the folder that
// holds `absolute_path` with that item selected (a folder is selected inside its parent). When no
// file manager answers, the containing folder is opened with xdg-open instead. Asks the bus (never
// the file manager) whether one is there, so it may wait on the bus: call it off the event-loop
// thread. The file manager's call and its fallback run on a detached thread. Fails with the
// system's description when no file manager is on the bus and xdg-open cannot be started.
std::optional<Failure> show_item_in_file_manager(const std::string& absolute_path);

// Opens the trash ("trash:///") the same way: ShowFolders over the bus, else xdg-open.
std::optional<Failure> show_trash_in_file_manager();

}  // namespace sorvane
