#include "chunk_matcher.hpp"

#include <algorithm>

#include "base/unicode.hpp"
#include "token_needle.hpp"

namespace sorvane {
namespace {

std::size_t shortest(const std::vector<AsciiFinder>& alternatives) {
    std::size_t length = AsciiFinder::npos;
    for (const auto& finder : alternatives) length = std::min(length, finder.size());
    return length;
}

// Where each alternative of each needle next occurs in one chunk; occurrences only move forward,
// so each stretch of the chunk is searched once per alternative.
class NeedleCursors {
  public:
    explicit NeedleCursors(std::size_t needles) : next_(needles) {}

    std::size_t next(std::size_t k, const std::vector<AsciiFinder>& alternatives, const char* bytes,
                     std::size_t size, std::size_t from) {
        auto& at = next_[k];
        if (at.empty()) at.assign(alternatives.size(), UNKNOWN);
        std::size_t nearest = AsciiFinder::npos;
        for (std::size_t a = 0; a < alternatives.size(); ++a) {
            if (at[a] == UNKNOWN || (at[a] != AsciiFinder::npos && at[a] < from))
                at[a] = alternatives[a].find(bytes, size, from);
            nearest = std::min(nearest, at[a]);
        }
        return nearest;
    }

  private:
    static constexpr std::size_t UNKNOWN = AsciiFinder::npos - 1;
    std::vector<std::vector<std::size_t>> next_;
};

}  // namespace

ChunkMatcher::ChunkMatcher(const PathStore& paths, const Tokens& tokens)
    : paths_(paths), tokens_(tokens) {
    for (const auto& token : tokens) {
        TokenNeedle needle = token_needle(token);
        if (needle.alternatives.empty()) hopeless_ = true;
        if (!needle.whole_token) check_in_full_ = true;
        Needle finders;
        for (const auto& text : needle.alternatives) finders.alternatives.emplace_back(text);
        needles_.push_back(std::move(finders));
    }
    // The longest needles first: a rare one lets the scan skip whole stretches of paths.
    std::stable_sort(needles_.begin(), needles_.end(), [](const Needle& a, const Needle& b) {
        return shortest(a.alternatives) > shortest(b.alternatives);
    });
}

bool ChunkMatcher::matches_in_full(std::string_view path, std::string& scratch) const {
    return lower_path_into(path, scratch) && tokens_.all_in(scratch);
}

bool ChunkMatcher::is_special(std::size_t index) const {
    const auto& special = paths_.folds_to_ascii();
    return std::binary_search(special.begin(), special.end(), static_cast<std::uint32_t>(index));
}

// Leapfrogs the needles through the chunk: a path is a candidate when every needle's next
// occurrence lies inside it.
std::vector<std::uint32_t> ChunkMatcher::scan(std::size_t chunk, std::size_t take) const {
    std::vector<std::uint32_t> found;
    if (hopeless_ || take == 0) return found;
    const auto& bytes_of = paths_.chunks()[chunk];
    const char* bytes = bytes_of.bytes.get();
    NeedleCursors cursors(needles_.size());
    std::string scratch;
    std::size_t candidate = 0;  // byte offset where the candidate path starts
    while (found.size() < take && candidate < bytes_of.used) {
        std::size_t latest = candidate;
        for (std::size_t k = 0; k < needles_.size(); ++k) {
            const std::size_t at =
                cursors.next(k, needles_[k].alternatives, bytes, bytes_of.used, candidate);
            if (at == AsciiFinder::npos) return found;
            latest = std::max(latest, paths_.path_start(paths_.path_at(chunk, at)));
        }
        if (latest > candidate) {
            candidate = latest;
            continue;
        }
        const std::size_t index = paths_.path_at(chunk, candidate);
        const std::string_view path = paths_.at(index);
        if (!is_special(index) && (!check_in_full_ || matches_in_full(path, scratch)))
            found.push_back(static_cast<std::uint32_t>(index));
        candidate += path.size() + 1;
    }
    return found;
}

}  // namespace sorvane
