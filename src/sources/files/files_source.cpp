#include "files_source.hpp"

#include "home_walk.hpp"
#include "index_kind.hpp"

namespace sorvane {

SourceAnswer files_source(const SourceIds& sources, const Tokens& tokens, std::size_t limit) {
    if (!wants(sources, "files")) return Hits{};
    switch (index_kind().type) {
        case IndexKind::Type::HomeWalk:
        default:
            return home_walk_search(tokens, limit);
    }
}

}  // namespace sorvane
