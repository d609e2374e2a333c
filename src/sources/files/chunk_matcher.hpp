#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ascii_finder.hpp"
#include "base/tokens.hpp"
#include "path_store.hpp"

namespace sorvane {

// Finds the paths of a walk whose lower-cased form holds every token, one chunk at a time. The
// chunk's bytes are scanned for each token's needle, so most paths are never looked at one by one,
// and only a path that holds every needle may be lower-cased in full to check it.
class ChunkMatcher {
  public:
    ChunkMatcher(const PathStore& paths, const Tokens& tokens);

    // Indices, in walk order, of at most `take` matching paths of chunk `chunk`. Paths with a
    // character that lower-cases into ASCII are left out: `matches_in_full` checks those.
    // Safe to call from several threads at once.
    std::vector<std::uint32_t> scan(std::size_t chunk, std::size_t take) const;

    // The slow, sure check: lower-case the path in full and look for every token.
    bool matches_in_full(std::string_view path, std::string& scratch) const;

  private:
    struct Needle {
        std::vector<AsciiFinder> alternatives;
    };

    bool is_special(std::size_t index) const;

    const PathStore& paths_;
    const Tokens& tokens_;
    std::vector<Needle> needles_;
    bool check_in_full_ = false;  // a needle is only a piece of its token
    bool hopeless_ = false;       // a token that no lower-cased text can hold
};

}  // namespace sorvane
