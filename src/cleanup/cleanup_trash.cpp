#include "cleanup_trash.hpp"

#include "base/args.hpp"
#include "platform/trash.hpp"

namespace sorvane {
namespace {

constexpr const char* COMMAND = "cleanup_trash";

Result<std::optional<std::string>> decode_keep(const ArgReader& reader, const Json* keep) {
    if (keep == nullptr || keep->is_null()) return std::optional<std::string>();
    if (!keep->is_string())
        return reader.invalid("items", "invalid type: " + describe_json_type(*keep) +
                                           ", expected a string or null for `keep`");
    return std::optional<std::string>(keep->get<std::string>());
}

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
    auto decoded_keep = decode_keep(reader, keep);
    if (!decoded_keep) return Failure{decoded_keep.error()};
    return TrashItem{path->get<std::string>(), std::move(*decoded_keep)};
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
    Json skipped = Json::array();
    for (const auto& [path, reason] : result.skipped)
        skipped.push_back(Json::array({path, reason}));
    Json out = Json::object();
    out["moved"] = result.moved;
    out["skipped"] = std::move(skipped);
    out["freed"] = result.freed;
    return out;
}

Result<Job> prepare_cleanup_trash(Json& args) {
    auto items = decode_trash_items(args);
    if (!items) return Failure{items.error()};
    return Job([items = std::move(*items)]() -> Result<Json> {
        return to_json(move_copies(items, platform::move_to_trash));
    });
}

}  // namespace sorvane
