#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sorvane::platform {

// The first executable file called `name` in the folders of `search_path` (a PATH value), as the
// full path; nothing when there is none. Empty entries are ignored rather than taken as the
// current folder.
std::optional<std::string> find_program(std::string_view name, std::string_view search_path);

// PATH, or the search path the C library uses when PATH is unset.
std::string program_search_path();

}  // namespace sorvane::platform
