#include "place_search.hpp"

#include "platform/file_info.hpp"
#include "rank.hpp"
#include "sources/files/index/index_kind.hpp"
#include "sources/files/index/locate_program.hpp"
#include "sources/files/index/spotlight.hpp"
#include "walk_search.hpp"

namespace sorvane {
namespace {

// Candidates from the system index when it covers the place and can be asked about one folder;
// otherwise from the place's walk.
Result<std::vector<std::string>> place_candidates(const Scope& scope, const Tokens& tokens,
                                                  std::size_t limit) {
    if (scope.indexed) {
        const IndexKind kind = index_kind();
        if (kind.type == IndexKind::Type::LocateProgram)
            return locate_program_place_search(kind, tokens, limit, scope.path);
        if (kind.type == IndexKind::Type::Spotlight) return spotlight_search(tokens, &scope.path);
    }
    return search_walk(scope.path, tokens, 4 * limit);
}

}  // namespace

SourceAnswer place_search(const Scope& scope, const Tokens& tokens, std::size_t limit) {
    if (tokens.empty()) return Hits{};
    if (!platform::is_folder(scope.path)) return fail(PLACE_GONE);
    auto candidates = place_candidates(scope, tokens, limit);
    if (!candidates) return fail(candidates.error());
    return rank_file_paths(*candidates, tokens, limit);
}

}  // namespace sorvane
