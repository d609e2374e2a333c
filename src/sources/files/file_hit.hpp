#pragma once

#include <optional>
#include <string>

#include "base/hit.hpp"

namespace sorvane {

// The hit for one path, from the metadata of the entry itself (a final link is not followed);
// nothing when that metadata cannot be read.
std::optional<Hit> file_hit(const std::string& path);

// The text after the last separator: the name shown for a path.
std::string last_component(const std::string& path);

}  // namespace sorvane
