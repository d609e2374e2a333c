/*
 * Decodes a request to move copies to the Trash and encodes what came of it. prepare_cleanup_trash
 * decodes the whole list first, so one malformed item refuses the request before any file is
 * moved; the job then hands the exact paths to move_copies, and to_json reports the moved and the
 * skipped ones. Paths cross JSON as text, with an escaped byte form for names the text cannot
 * carry: exact_path reads that form and to_json writes it.
 */
#include "cleanup_trash.hpp"

#include "base/args.hpp"
#include "base/path_bytes.hpp"
#include "platform/trash.hpp"

namespace sorvane {
namespace {

constexpr const char* COMMAND = "cleanup_trash";

// The exact bytes an item's path or keep names, when the item carries them escaped under
// `bytes_key`; the text itself otherwise.
Result<std::string> exact_path(const ArgReader& reader, const Json& item, const char* bytes_key,
                               const std::string& text) {
    std::optional<std::string> escaped;
    // The array form has no place for a bytes field, so there the text alone names the file.
    if (item.is_object()) {
        auto found = item.find(bytes_key);
        // A null field counts as absent. A value of another type is refused rather than dropped,
        // since the text alone could name a different file.
        if (found != item.end() && !found->is_null()) {
            if (!found->is_string())
                return reader.invalid("items", "invalid type: " + describe_json_type(*found) +
                                                   ", expected a string for `" + bytes_key + "`");
            escaped = found->get<std::string>();
        }
    }
    std::string refusal;
    auto bytes = resolve_path_bytes(text, escaped, refusal);
    if (!bytes) return fail(refusal);
    return std::move(*bytes);
}

// An absent and a null `keep` both give an empty optional, and move_copies then moves the file
// without comparing it to a copy.
Result<std::optional<std::string>> decode_keep(const ArgReader& reader, const Json* keep) {
    if (keep == nullptr || keep->is_null()) return std::optional<std::string>();
    if (!keep->is_string())
        return reader.invalid("items", "invalid type: " + describe_json_type(*keep) +
                                           ", expected a string or null for `keep`");
    if (auto refused = reader.check_path("items", keep->get_ref<const std::string&>()))
        return std::move(*refused);
    return std::optional<std::string>(keep->get<std::string>());
}

// Both item shapes are reduced to two pointers into the JSON, so the checks after the branches are
// shared. A missing `keep` leaves its pointer null, which decode_keep accepts, while a missing
// `path` is an error.
Result<TrashItem> decode_item(const ArgReader& reader, const Json& item) {
    const Json* path = nullptr;
    const Json* keep = nullptr;
    if (item.is_object()) {
        auto found_path = item.find("path");
        if (found_path == item.end()) return reader.invalid("items", "missing field `path`");
        path = &*found_path;
        auto found_keep = item.find("keep");
        if (found_keep != item.end()) keep = &*found_keep;
    } else if (item.is_array()) {
        // The length must be exactly two: an item without a copy to keep is written [path, null].
        if (item.size() != 2)
            return reader.invalid("items", "invalid length " + std::to_string(item.size()) +
                                               ", expected an item [path, keep] of 2 elements");
        path = &item[0];
        keep = &item[1];
    } else {
        return reader.invalid(
            "items", "invalid type: " + describe_json_type(item) + ", expected struct TrashItem");
    }
    if (!path->is_string())
        return reader.invalid("items", "invalid type: " + describe_json_type(*path) +
                                           ", expected a string for `path`");
    if (auto refused = reader.check_path("items", path->get_ref<const std::string&>()))
        return std::move(*refused);
    auto decoded_keep = decode_keep(reader, keep);
    if (!decoded_keep) return Failure{decoded_keep.error()};
    auto path_bytes = exact_path(reader, item, "path_bytes", path->get<std::string>());
    if (!path_bytes) return Failure{path_bytes.error()};
    // `keep_bytes` is read only when `keep` itself is present; the text says whether a copy stays,
    // the bytes only how it is spelled.
    if (*decoded_keep) {
        auto keep_bytes = exact_path(reader, item, "keep_bytes", **decoded_keep);
        if (!keep_bytes) return Failure{keep_bytes.error()};
        *decoded_keep = std::move(*keep_bytes);
    }
    return TrashItem{std::move(*path_bytes), std::move(*decoded_keep)};
}

}  // namespace

Result<std::vector<TrashItem>> decode_trash_items(Json& args) {
    ArgReader reader(COMMAND, args);
    auto items = reader.required("items");
    if (!items) return Failure{items.error()};
    const Json& list = **items;
    if (!list.is_array())
        return reader.invalid(
            "items", "invalid type: " + describe_json_type(list) + ", expected a sequence");
    std::vector<TrashItem> out;
    out.reserve(list.size());
    for (const auto& item : list) {
        auto decoded = decode_item(reader, item);
        if (!decoded) return Failure{decoded.error()};
        out.push_back(std::move(*decoded));
    }
    return out;
}

Json to_json(const TrashResult& result) {
    // Paths go back as text; one that is not exact also carries its escaped bytes: a third
    // element of its skipped pair, and for moved paths a list beside `moved`, one entry each.
    Json skipped = Json::array();
    for (const auto& [path, reason] : result.skipped) {
        Json pair = Json::array({path_text(path), reason});
        if (auto exact = exact_form_if_needed(path)) pair.push_back(std::move(*exact));
        skipped.push_back(std::move(pair));
    }
    Json moved = Json::array();
    Json moved_bytes = Json::array();
    bool any_inexact = false;
    for (const auto& path : result.moved) {
        moved.push_back(path_text(path));
        // One inexact path is enough to send the whole list, so the bytes are gathered for every
        // path, and entry i of `moved_bytes` belongs to entry i of `moved`.
        any_inexact = any_inexact || exact_form_if_needed(path).has_value();
        moved_bytes.push_back(escape_path_bytes(path));
    }
    Json out = Json::object();
    out["moved"] = std::move(moved);
    out["skipped"] = std::move(skipped);
    out["freed"] = result.freed;
    if (any_inexact) out["moved_bytes"] = std::move(moved_bytes);
    return out;
}

Result<Job> prepare_cleanup_trash(Json& args) {
    auto items = decode_trash_items(args);
    if (!items) return Failure{items.error()};
    // The job owns the decoded items, so it does not need `args` when it runs.
    return Job([items = std::move(*items)]() -> Result<Json> {
        return to_json(move_copies(items, platform::move_to_trash));
    });
}

}  // namespace sorvane
