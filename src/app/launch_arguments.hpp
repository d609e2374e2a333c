#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sorvane::app {

// Whether `name` is one of the arguments, as it stands.
bool has_switch(int argc, char** argv, std::string_view name);

// The text after the first argument that starts with `prefix` ("--search=" and the like).
std::optional<std::string> switch_value(int argc, char** argv, std::string_view prefix);

// The text after "--search=": the desktop's search box opens the window with the user's words.
std::optional<std::string> launch_search(int argc, char** argv);

}  // namespace sorvane::app
