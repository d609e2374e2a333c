#include "index_kind.hpp"

#include <string_view>

#include "platform/environment.hpp"
#include "platform/file_info.hpp"
#include "platform/program_path.hpp"

namespace sorvane {
namespace {

// The first LOCATE_PATH entry that exists, as the locate programs themselves read that variable.
std::optional<std::string> first_existing_entry(std::string_view list) {
    std::size_t start = 0;
    while (start <= list.size()) {
        std::size_t end = list.find(':', start);
        if (end == std::string_view::npos) end = list.size();
        std::string entry(list.substr(start, end - start));
        start = end + 1;
        if (!entry.empty() && platform::exists(entry)) return entry;
    }
    return std::nullopt;
}

std::string default_database(std::string_view program, const LocateSetup& setup) {
    if (program == "plocate") return setup.plocate_database;
    if (program == "mlocate") return setup.mlocate_database;
    return platform::exists(setup.plocate_database) ? setup.plocate_database
                                                    : setup.mlocate_database;
}

// Distributions keep the database readable only by the locate program's group and install the
// program set-group-id, so the program can read what we cannot open ourselves.
bool readable_through(const std::string& program_file, const platform::FileState& database) {
    constexpr std::uint32_t SET_GROUP_ID = 02000, GROUP_MAY_READ = 0040;
    auto program = platform::look_at(program_file);
    return program && (program->mode & SET_GROUP_ID) != 0 && program->group == database.group &&
           (database.mode & GROUP_MAY_READ) != 0;
}

bool database_readable(const std::string& program_file, const std::string& database) {
    auto info = platform::look_at(database);
    if (!info || info->kind != platform::FileState::Kind::Regular) return false;
    return platform::may_read(database) || readable_through(program_file, *info);
}

LocateSetup setup_from_environment() {
    LocateSetup setup;
    setup.search_path = platform::program_search_path();
    if (auto locate_path = platform::environment_text("LOCATE_PATH"))
        setup.locate_path = *locate_path;
    return setup;
}

}  // namespace

IndexKind choose_index_kind(const LocateSetup& setup) {
    std::optional<std::string> chosen_database;
    if (setup.locate_path) chosen_database = first_existing_entry(*setup.locate_path);
    for (const char* program : {"plocate", "mlocate", "locate"}) {
        const auto program_file = platform::find_program(program, setup.search_path);
        if (!program_file) continue;
        const std::string database =
            chosen_database ? *chosen_database : default_database(program, setup);
        if (!database_readable(*program_file, database)) continue;
        IndexKind kind;
        kind.type = IndexKind::Type::LocateProgram;
        kind.program = program;
        kind.database = database;
        // plocate ANDs its patterns anyway; mlocate needs "-A" to.
        kind.takes_all = std::string_view(program) != "locate";
        return kind;
    }
    return IndexKind{};
}

IndexKind index_kind() {
    // A function-local static is initialised exactly once, other threads waiting for it.
    static const IndexKind kind = choose_index_kind(setup_from_environment());
    return kind;
}

}  // namespace sorvane
