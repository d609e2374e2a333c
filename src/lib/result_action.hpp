#pragma once

#include <optional>
#include <string>

#include "base/hit.hpp"
#include "base/result.hpp"

namespace sorvane {

// What choosing a hit in a desktop search box does, as the window would: a file or folder is
// shown in the file manager, a web page opens in the browser, a Trash item opens the Trash, and a
// program opens the Sorvane window searching for its name. Starts the hand-off and returns.
std::optional<Failure> open_result(const Hit& hit);

// Shows the file a hit stands for selected in the file manager (a Trash item: in the Trash).
std::optional<Failure> show_result_in_folder(const Hit& hit);

// Puts the hit's one-line text (its path, address or "name (pid N)") on the clipboard.
std::optional<Failure> copy_result_path(const Hit& hit);

// Opens a new Sorvane window with `text` in its search field.
std::optional<Failure> open_window_searching(const std::string& text);

}  // namespace sorvane
