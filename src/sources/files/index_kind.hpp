#pragma once

#include <string>

namespace sorvane {

// Which system index serves the files source.
struct IndexKind {
    enum class Type { WindowsSearch, Spotlight, LocateProgram, HomeWalk };
    Type type = Type::HomeWalk;
    // LocateProgram only.
    std::string program;
    std::string database;
    bool takes_all = false;
};

// Decided once per process, on the first call.
IndexKind index_kind();

}  // namespace sorvane
