#include "place_search.hpp"

#include <sys/stat.h>

#include "index_kind.hpp"
#include "rank.hpp"
#include "walk_search.hpp"

namespace sorvane {
namespace {

bool is_existing_folder(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

SourceAnswer place_search(const Scope& scope, const Tokens& tokens, std::size_t limit) {
    if (tokens.empty()) return Hits{};
    if (!is_existing_folder(scope.path)) return fail(PLACE_GONE);
    return rank_file_paths(search_walk(scope.path, tokens, 4 * limit), tokens, limit);
}

}  // namespace sorvane
