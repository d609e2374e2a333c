#pragma once

#include <optional>
#include <string>

#include "base/command.hpp"

namespace sorvane {

// Hands a web address to the default browser, or shows a path selected in the file manager.
// Starts the hand-off and returns at once; what happens after that is not reported back.
Result<Json> reveal(const std::optional<std::string>& path, const std::optional<std::string>& url);

// `reveal`.
Result<Job> prepare_reveal(Json& args);

}  // namespace sorvane
