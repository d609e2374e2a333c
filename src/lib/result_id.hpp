#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/hit.hpp"

namespace sorvane {

// A hit carried in the one text a desktop search box hands back when it asks how to show or open
// a result. The service keeps nothing between calls, so the id holds what both need: source, kind,
// name, path, address and Trash id. It is valid UTF-8 (bus texts must be) whatever bytes a name
// holds: "%" and every byte that is not part of well-formed UTF-8 are written as %XX.
std::string result_id(const Hit& hit);

// The hit back from its id; nothing for a text that is not one.
std::optional<Hit> hit_from_result_id(std::string_view id);

}  // namespace sorvane
