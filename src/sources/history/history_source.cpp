/*
 * Merges the history answers of the discovered browser profiles into one list, newest visit first.
 * Each profile is asked for up to the full cap, since the newest pages may all sit in one of them,
 * and the merged list is cut to the cap again after sorting.
 */
#include "history_source.hpp"

#include <algorithm>

#include "bounded_queries.hpp"
#include "browser_profiles.hpp"

namespace sorvane {
namespace {

std::string joined(const std::vector<std::string>& texts, const char* separator) {
    std::string out;
    for (const auto& text : texts) {
        if (!out.empty()) out += separator;
        out += text;
    }
    return out;
}

}  // namespace

SourceAnswer history_source(const SourceIds& sources, const Tokens& tokens, std::size_t limit) {
    if (!wants(sources, "history") || tokens.empty()) return Hits{};
    const std::size_t cap = limit / 2;

    Hits hits;
    std::vector<std::string> errors;
    const auto profiles = discover_profiles();
    auto answers = query_profiles(profiles, tokens, cap);
    // answers[i] belongs to profiles[i]; the shared index is what lets an error name its profile.
    for (std::size_t i = 0; i < profiles.size(); ++i) {
        const auto& profile = profiles[i];
        auto& found = answers[i];
        if (!found) {
            errors.push_back(profile.browser + " " + profile.profile + ": " + found.error());
            continue;
        }
        for (auto& hit : *found) hits.push_back(std::move(hit));
    }
    // One working profile is enough: the others' failures would only be noise then.
    if (hits.empty() && !errors.empty()) return fail(joined(errors, "; "));

    // A hit without a time counts as 0 and so sorts behind later visits; equal times keep the
    // order of the profiles.
    std::stable_sort(hits.begin(), hits.end(),
                     [](const Hit& a, const Hit& b) { return a.t.value_or(0) > b.t.value_or(0); });
    if (hits.size() > cap) hits.resize(cap);
    return hits;
}

}  // namespace sorvane
