/*
 * Answers a Trash search and remembers what it showed. Entries are filtered by token, sorted,
 * capped and turned into hits, and the same entries then become the shared listing that a restore
 * looks its ids up in.
 */
#include "bin_source.hpp"

#include <algorithm>

#include "base/path_bytes.hpp"
#include "base/unicode.hpp"
#include "bin_listing.hpp"
#include "platform/platform_texts.hpp"
#include "platform/trash.hpp"

namespace sorvane {
namespace {

bool holds_every_token(const platform::BinEntry& entry, const Tokens& tokens) {
    if (tokens.empty()) return true;
    const std::string text =
        lower_utf8(path_text(entry.name) + " " + path_text(entry.origin_folder));
    return tokens.all_in(text);
}

Hit bin_hit(const platform::BinEntry& entry) {
    Hit hit;
    const std::string origin = platform::origin_path(entry);
    hit.n = path_text(entry.name);
    hit.p = path_text(origin);
    hit.pb = exact_form_if_needed(origin);
    hit.s = "trash";
    hit.src = platform_texts::bin_label;
    // An item whose size cannot be read is still shown, just without one.
    if (auto size = platform::trash_item_size(entry.id)) {
        if (size->folder)
            hit.k = "folder";
        else
            hit.z = size->bytes;
    }
    // Seconds become milliseconds; a time of zero or less leaves the field unset.
    if (entry.deletion_time > 0) hit.t = entry.deletion_time * 1000;
    hit.id = path_id(entry.id);
    return hit;
}

}  // namespace

SourceAnswer bin_source(const SourceIds& sources, const Tokens& tokens) {
    // A search that does not ask for the Trash leaves the earlier listing in place.
    if (!wants(sources, "trash")) return Hits{};
    auto listed = platform::list_trash();
    if (!listed) return Failure{listed.error()};

    std::vector<platform::BinEntry> kept;
    for (auto& entry : *listed) {
        if (holds_every_token(entry, tokens)) kept.push_back(std::move(entry));
    }
    // Stable, so items deleted in the same second keep the order `list_trash` gave them.
    std::stable_sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) {
        return a.deletion_time > b.deletion_time;
    });
    // Cut before the hits are built, so sizes are read only for items that will be shown.
    if (kept.size() > BIN_MAX) kept.resize(BIN_MAX);

    Hits hits;
    hits.reserve(kept.size());
    for (const auto& entry : kept) hits.push_back(bin_hit(entry));
    // Comes last because it moves `kept` away, which the hits are built from.
    replace_bin_listing(std::move(kept));
    return hits;
}

}  // namespace sorvane
