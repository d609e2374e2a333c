#include "walk_search.hpp"

#include <algorithm>
#include <optional>

#include "ascii_finder.hpp"
#include "base/unicode.hpp"
#include "walk_registry.hpp"

namespace sorvane {
namespace {

// Full lower-casing, for paths whose non-ASCII characters may matter to the match.
bool lowered_holds_every_token(std::string_view path, const Tokens& tokens, std::string& scratch) {
    return lower_utf8_into(path, scratch) && tokens.all_in(scratch);
}

bool all_ascii(const Tokens& tokens) {
    return std::all_of(tokens.begin(), tokens.end(),
                       [](const std::string& t) { return is_ascii(t); });
}

// Without a non-ASCII token only non-ASCII paths can match: lower-case each of them.
std::vector<std::string> match_non_ascii(const PathStore& paths, const Tokens& tokens,
                                         std::size_t take) {
    std::vector<std::string> found;
    std::string scratch;
    for (std::uint32_t index : paths.non_ascii()) {
        if (found.size() >= take) break;
        std::string_view path = paths.at(index);
        if (lowered_holds_every_token(path, tokens, scratch)) found.emplace_back(path);
    }
    return found;
}

// ASCII tokens: a path matches exactly when it holds each token ignoring ASCII case, unless it
// holds one of the two characters whose lower-casing yields ASCII letters; those few paths are
// lower-cased in full and merged in walk order. The chunks are scanned for the tokens themselves,
// so most of the list is never looked at path by path.
class AsciiMatcher {
  public:
    AsciiMatcher(const PathStore& paths, const Tokens& tokens, std::size_t take)
        : paths_(paths), tokens_(tokens), take_(take) {
        for (const auto& token : tokens) finders_.emplace_back(token);
        std::stable_sort(
            finders_.begin(), finders_.end(),
            [](const AsciiFinder& a, const AsciiFinder& b) { return a.size() > b.size(); });
    }

    std::vector<std::string> run() {
        const auto& chunks = paths_.chunks();
        for (std::size_t c = 0; c < chunks.size() && !full(); ++c) scan_chunk(c);
        emit_special_before(paths_.size());
        return std::move(found_);
    }

  private:
    bool full() const { return found_.size() >= take_; }

    // Leapfrogs the tokens through one chunk: each finder moves only forward, and a path is a match
    // when every token's next occurrence lies inside it. A rare token lets the scan skip whole
    // stretches of paths that hold a common one.
    void scan_chunk(std::size_t c) {
        const auto& chunk = paths_.chunks()[c];
        const char* bytes = chunk.bytes.get();
        std::vector<std::size_t> next(finders_.size(), 0);
        std::vector<bool> known(finders_.size(), false);
        std::size_t candidate = 0;  // byte offset where the candidate path starts
        while (!full() && candidate < chunk.used) {
            std::size_t latest = candidate;
            for (std::size_t k = 0; k < finders_.size(); ++k) {
                if (!known[k] || next[k] < candidate) {
                    next[k] = finders_[k].find(bytes, chunk.used, candidate);
                    known[k] = true;
                }
                if (next[k] == AsciiFinder::npos) return;
                latest = std::max(latest, paths_.path_start(paths_.path_at(c, next[k])));
            }
            if (latest > candidate) {
                candidate = latest;
                continue;
            }
            const std::size_t index = paths_.path_at(c, candidate);
            const std::string_view path = paths_.at(index);
            emit_special_before(index);
            if (!full() && !is_special(index)) found_.emplace_back(path);
            candidate += path.size() + 1;
        }
    }

    bool is_special(std::size_t index) const {
        const auto& special = paths_.folds_to_ascii();
        return std::binary_search(special.begin(), special.end(),
                                  static_cast<std::uint32_t>(index));
    }

    // Checks, in order, the special paths that come before `index` in the walk.
    void emit_special_before(std::size_t index) {
        const auto& special = paths_.folds_to_ascii();
        while (next_special_ < special.size() && special[next_special_] < index && !full()) {
            std::string_view path = paths_.at(special[next_special_++]);
            if (lowered_holds_every_token(path, tokens_, scratch_)) found_.emplace_back(path);
        }
    }

    const PathStore& paths_;
    const Tokens& tokens_;
    std::size_t take_;
    std::vector<AsciiFinder> finders_;
    std::vector<std::string> found_;
    std::size_t next_special_ = 0;
    std::string scratch_;
};

}  // namespace

std::vector<std::string> matching_paths(const PathStore& paths, const Tokens& tokens,
                                        std::size_t take) {
    if (take == 0 || tokens.empty()) return {};
    if (!all_ascii(tokens)) return match_non_ascii(paths, tokens, take);
    return AsciiMatcher(paths, tokens, take).run();
}

std::vector<std::string> search_walk(const std::string& folder, const Tokens& tokens,
                                     std::size_t take) {
    WalkHandle walk = walk_for(folder);
    std::lock_guard guard(walk->lock);
    return matching_paths(walk->paths, tokens, take);
}

}  // namespace sorvane
