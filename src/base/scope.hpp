#pragma once

#include <string>

namespace sorvane {

// The place a search is narrowed to.
struct Scope {
    std::string path;
    bool indexed = false;
};

}  // namespace sorvane
