/*
 * Answers a file search from the index chosen for the process, or from the walk of the home folder
 * when that choice is HomeWalk. What an index returns is only a list of candidates, ranked here
 * with the same tokens and limit, while the walk's search ranks its own.
 */
#include "files_source.hpp"

#include "home_walk.hpp"
#include "rank.hpp"
#include "sources/files/index/index_kind.hpp"
#include "sources/files/index/locate_program.hpp"
#include "sources/files/index/search_session.hpp"
#include "sources/files/index/spotlight.hpp"

namespace sorvane {
namespace {

SourceAnswer ranked(const Result<std::vector<std::string>>& candidates, const Tokens& tokens,
                    std::size_t limit) {
    // A failed index passes its error on as the answer; the home walk is not tried in its place.
    if (!candidates) return fail(candidates.error());
    return rank_file_paths(*candidates, tokens, limit);
}

}  // namespace

SourceAnswer files_source(const SourceIds& sources, const Tokens& tokens, std::size_t limit) {
    if (!wants(sources, "files")) return Hits{};
    const IndexKind kind = index_kind();
    switch (kind.type) {
        case IndexKind::Type::WindowsSearch:
            return ranked(windows_search(search_session(), tokens, limit), tokens, limit);
        case IndexKind::Type::Spotlight:
            return ranked(spotlight_search(tokens), tokens, limit);
        case IndexKind::Type::LocateProgram:
            return ranked(locate_program_search(kind, tokens, limit), tokens, limit);
        case IndexKind::Type::HomeWalk:
            break;
    }
    return home_walk_search(tokens, limit);
}

void complete_files_listing() {
    if (index_kind().type == IndexKind::Type::HomeWalk) wait_for_home_walk();
}

}  // namespace sorvane
