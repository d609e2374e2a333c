#pragma once

#include <optional>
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

// Decided once per process, on the first call; callers on other threads wait for that decision.
IndexKind index_kind();

// What the choice of a locate program depends on.
struct LocateSetup {
    std::string search_path;                 // PATH
    std::optional<std::string> locate_path;  // LOCATE_PATH, when set
    std::string plocate_database = "/var/lib/plocate/plocate.db";
    std::string mlocate_database = "/var/lib/mlocate/mlocate.db";
};

// LocateProgram for the first of plocate, mlocate and locate found on the search path whose
// database can be read; HomeWalk when there is none.
IndexKind choose_index_kind(const LocateSetup& setup);

}  // namespace sorvane
