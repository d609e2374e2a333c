#pragma once

#include <optional>
#include <string>

#include "bridge.hpp"

namespace sorvane {

// Hands a web address to the default browser, or shows a path selected in the file manager.
// Starts the hand-off and returns at once; what happens after that is not reported back.
Result<Json> reveal(const std::optional<std::string>& path, const std::optional<std::string>& url);

// Opens the trash in the file manager, returning at once.
Result<Json> open_bin();

Result<Job> prepare_reveal(Json& args);
Result<Job> prepare_open_bin(Json& args);

}  // namespace sorvane
