#pragma once

#include <string>

#include "base/hit.hpp"

namespace sorvane {

// How a desktop search box shows one hit: its name, the line saying where it lives, and a themed
// icon name for its kind.
struct ResultLook {
    std::string name;
    std::string description;
    std::string icon;
};

// The page's kind of a file by its extension: "doc", "data", "img", "media", "code", "arch" or
// "other".
std::string file_kind(const std::string& name);

// Names and lines as valid UTF-8, with U+FFFD where a name has bytes that are not.
ResultLook result_look(const Hit& hit);

}  // namespace sorvane
