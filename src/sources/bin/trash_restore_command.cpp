/*
 * Restores items by the ids the latest Trash search gave out. The command reads its arguments
 * first and returns a job; when run, the job looks up each id in the shared listing, has the
 * platform layer move the items, and drops them from the listing. The listing's mutex is held
 * throughout.
 */
#include "trash_restore_command.hpp"

#include <algorithm>

#include "base/args.hpp"
#include "base/path_bytes.hpp"
#include "base/unicode.hpp"
#include "bin_listing.hpp"
#include "platform/file_info.hpp"
#include "platform/trash.hpp"

namespace sorvane {
namespace {

using platform::BinEntry;
using platform::RestoreFailure;

constexpr const char* NOT_LISTED =
    "That item is not in the latest list from your bin. Search again, then restore it.";

// The pointer leads into `entries`, so it holds only while the lock is kept and the vector is
// unchanged. Ids are compared in their `path_id` form, the one the hits carry.
const BinEntry* find_listed(const std::vector<BinEntry>& entries, const std::string& id) {
    for (const auto& entry : entries) {
        if (path_id(entry.id) == id) return &entry;
    }
    return nullptr;
}

// Anything at all counts, a dangling link included.
bool something_at(const std::string& path) {
    return platform::state_of(path).has_value();
}

// Twins and collisions are worded here from the path alone; only a system failure brings its own
// text.
std::string in_words(const RestoreFailure& failure) {
    const std::string path = to_valid_utf8(failure.path);
    switch (failure.kind) {
        case RestoreFailure::Kind::Twins:
            return "Two items in your bin came from " + path + ". Restore them one at a time.";
        case RestoreFailure::Kind::Collision:
            return "Something is already at " + path +
                   ". Nothing was overwritten. Rename or move it, then restore again.";
        case RestoreFailure::Kind::System:
            break;
    }
    return "Your system would not restore it: " + failure.text;
}

}  // namespace

Result<Json> restore_items(const std::vector<std::string>& ids) {
    auto& listing = bin_listing();
    // Held to the end, so no search can change the listing between the checks and the moves.
    std::lock_guard lock(listing.mutex);

    std::vector<BinEntry> noted;
    // Each id is looked up before anything moves, so one unknown id or occupied origin refuses the
    // whole request.
    for (const auto& id : ids) {
        const BinEntry* entry = find_listed(listing.entries, id);
        if (entry == nullptr) return fail(NOT_LISTED);
        if (something_at(platform::origin_path(*entry)))
            return fail("Something called “" + to_valid_utf8(entry->name) + "” is already in " +
                        to_valid_utf8(entry->origin_folder) +
                        ". Nothing was overwritten. Rename or move it, then restore again.");
        // A copy, because the listing's own entries are erased below while `noted` is still needed
        // for the answer.
        noted.push_back(*entry);
    }
    if (auto failure = platform::restore_from_trash(noted)) return fail(in_words(*failure));

    // Reached only when the whole request succeeded. Without this, a restored item would still be
    // found by its id.
    std::erase_if(listing.entries, [&](const BinEntry& entry) {
        return std::any_of(noted.begin(), noted.end(),
                           [&](const BinEntry& restored) { return restored.id == entry.id; });
    });
    Json restored = Json::array();
    for (const auto& entry : noted) restored.push_back(to_valid_utf8(platform::origin_path(entry)));
    return restored;
}

Result<Job> prepare_trash_restore(Json& args) {
    auto ids = ArgReader("trash_restore", args).paths("ids");
    if (!ids) return Failure{ids.error()};
    // The job owns its ids, so it does not depend on `args` still existing when it runs.
    return Job([ids = std::move(*ids)] { return restore_items(ids); });
}

}  // namespace sorvane
