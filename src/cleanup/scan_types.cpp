#include "scan_types.hpp"

namespace sorvane {

Json to_json(const FileEntry& entry) {
    Json out = Json::object();
    out["path"] = entry.path;
    out["name"] = entry.name;
    out["size"] = entry.size;
    out["t"] = entry.t;
    return out;
}

namespace {

Json entries_json(const std::vector<FileEntry>& entries) {
    Json out = Json::array();
    for (const auto& entry : entries) out.push_back(to_json(entry));
    return out;
}

}  // namespace

Json to_json(const ScanResult& result) {
    Json groups = Json::array();
    for (const auto& group : result.groups) {
        Json one = Json::object();
        one["size"] = group.size;
        one["wasted"] = group.wasted;
        one["files"] = entries_json(group.files);
        groups.push_back(std::move(one));
    }
    Json out = Json::object();
    out["root"] = result.root;
    out["files"] = result.files;
    out["groups"] = std::move(groups);
    out["wasted"] = result.wasted;
    out["largest"] = entries_json(result.largest);
    out["ms"] = result.ms;
    out["truncated"] = result.truncated;
    return out;
}

}  // namespace sorvane
