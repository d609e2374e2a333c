/*
 * Ranks hits by adding a name score, a recency bonus that fades exponentially and, for the files
 * source, a path adjustment. The sort scores each hit once, orders small index records, then moves
 * the hits into that order. The weight and the current time come in as arguments, so all hits in
 * one sort are measured against the same clock reading.
 */
#include "page_order.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "base/unicode.hpp"

namespace sorvane {
namespace {

constexpr double DAY_MS = 86'400'000.0;
constexpr double RECENCY_SPAN_MS = 120 * DAY_MS;

// Length in UTF-16 units, as the page measures a name.
std::size_t page_length(const std::string& text) {
    std::size_t units = 0;
    for (unsigned char byte : text) {
        if ((byte & 0xC0) != 0x80) ++units;  // every lead byte starts one character
        if (byte >= 0xF0) ++units;           // beyond the basic plane: a surrogate pair
    }
    return units;
}

bool is_separator(char c) {
    return c == '/' || c == '\\';
}

// A separator directly followed by a dot and one more character that is not a separator.
bool has_hidden_segment(const std::string& path) {
    // Adding to i, rather than subtracting from the size, keeps paths shorter than three bytes
    // from wrapping around.
    for (std::size_t i = 0; i + 2 < path.size(); ++i)
        if (is_separator(path[i]) && path[i + 1] == '.' && !is_separator(path[i + 2])) return true;
    return false;
}

// Whole-disk answers bury the obvious under caches and toolchains: prefer shallow, visible files.
double files_adjustment(const Hit& hit) {
    double adjust = has_hidden_segment(hit.p) ? -180 : 0;
    const auto separators = std::count_if(hit.p.begin(), hit.p.end(), is_separator);
    // Each separator costs 4 points, capped at 60 from the fifteenth on: the file "/home/a/b.txt"
    // loses 12, gains 20 and ends at 8.
    adjust -= std::min<double>(60, 4.0 * static_cast<double>(separators));
    if (hit.k != "folder") adjust += 20;
    return adjust;
}

double name_score(const std::string& lowered_name, const Tokens& tokens) {
    if (tokens.empty()) return 100;
    std::string phrase;
    for (const auto& word : tokens) phrase += (phrase.empty() ? "" : " ") + word;
    // For the words "tax" and "2023" in that order, "tax 2023" gets 1000, "tax 2023.pdf" 600 and
    // "my tax 2023" 420.
    if (lowered_name == phrase) return 1000;
    const auto at = lowered_name.find(phrase);
    if (at == 0) return 600;
    if (at != std::string::npos) return 420;
    if (tokens.all_in(lowered_name)) return 260;
    return 100;
}

}  // namespace

std::string listed_name(const Hit& hit) {
    if (!hit.url || hit.n != *hit.url) return hit.n;
    return hit.url->substr(0, hit.url->find_first_of("?#"));
}

double time_weight(const SourceIds& sources) {
    return sources.size() == 1 && sources[0] == "trash" ? 200 : 60;
}

double page_score(const Hit& hit, const Tokens& tokens, double weight, std::int64_t now) {
    double score = name_score(lower_utf8(to_valid_utf8(listed_name(hit))), tokens);
    // At an age of 120 days about 37% of the weight is left, so a weight of 60 adds about 22; a
    // hit without a time gets no bonus.
    if (hit.t) score += weight * std::exp(-static_cast<double>(now - *hit.t) / RECENCY_SPAN_MS);
    if (hit.s == "files") score += files_adjustment(hit);
    return score;
}

void sort_as_page(Hits& hits, const Tokens& tokens, double weight, std::int64_t now) {
    struct Ranked {
        double score;
        std::size_t length;
        std::size_t index;
    };
    std::vector<Ranked> ranked;
    ranked.reserve(hits.size());
    for (std::size_t i = 0; i < hits.size(); ++i)
        ranked.push_back(
            {page_score(hits[i], tokens, weight, now), page_length(listed_name(hits[i])), i});
    std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) {
        if (a.score != b.score) return a.score > b.score;
        return a.length < b.length;
    });
    Hits sorted;
    sorted.reserve(hits.size());
    // Scores and lengths must be taken before this loop, since moving empties the hits; each index
    // occurs once, so no hit is moved twice.
    for (const auto& entry : ranked) sorted.push_back(std::move(hits[entry.index]));
    hits = std::move(sorted);
}

std::int64_t now_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace sorvane
