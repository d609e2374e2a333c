#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/json.hpp"

namespace sorvane {

// A folder that a search or a clean-up scan can be narrowed to.
struct Place {
    std::string label;
    std::string kind;  // "home", "cloud", "drive", "usb" or "folder"
    std::string path;
    bool indexed = false;
    std::optional<std::uint64_t> total;
    std::optional<std::uint64_t> free;
    std::optional<std::string> fs;
};

// Keys in record order; total, free and fs are left out when they have no value.
Json place_json(const Place& place);

// The place of a folder the user picked: labelled by its last component, or by the whole path
// when it has none (the root).
Place picked_folder_place(const std::string& path);

}  // namespace sorvane
