#include "walk_search.hpp"

#include <algorithm>
#include <optional>

#include "ascii_finder.hpp"
#include "lib/unicode.hpp"
#include "walk_registry.hpp"

namespace sorvane {
namespace {

bool holds_every_token(std::string_view lowered, const Tokens& tokens) {
    return std::all_of(tokens.begin(), tokens.end(), [&](const std::string& token) {
        return lowered.find(token) != std::string_view::npos;
    });
}

// Full lower-casing, for paths whose non-ASCII characters may matter to the match.
bool lowered_holds_every_token(std::string_view path, const Tokens& tokens, std::string& scratch) {
    return lower_utf8_into(path, scratch) && holds_every_token(scratch, tokens);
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
// lower-cased in full and merged in walk order. The chunks are scanned for the longest token, so
// most of the list is never looked at path by path.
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

    void scan_chunk(std::size_t c) {
        const auto& chunk = paths_.chunks()[c];
        const char* bytes = chunk.bytes.get();
        std::size_t at = 0;
        while (!full()) {
            at = finders_.front().find(bytes, chunk.used, at);
            if (at == AsciiFinder::npos) return;
            const std::size_t index = paths_.path_at(c, at);
            const std::string_view path = paths_.at(index);
            at = paths_.path_start(index) + path.size() + 1;  // on to the next path
            emit_special_before(index);
            if (full()) return;
            if (!is_special(index) && rest_match(path)) found_.emplace_back(path);
        }
    }

    bool rest_match(std::string_view path) const {
        return std::all_of(finders_.begin() + 1, finders_.end(),
                           [&](const AsciiFinder& f) { return f.occurs_in(path); });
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
