/*
 * Builds the JSON answer of a scan from its structs. Paths are raw bytes that JSON text cannot
 * always carry, so each is sent as readable text, and a separate bytes field appears only where
 * that text is not exact.
 */
#include "scan_types.hpp"

#include "base/path_bytes.hpp"

namespace sorvane {

Json to_json(const FileEntry& entry) {
    Json out = Json::object();
    out["path"] = path_text(entry.path);
    out["name"] = path_text(entry.name);
    out["size"] = entry.size;
    out["t"] = entry.t;
    // decode_trash_items reads a field of this same name, so a client can send an entry's `path`
    // and `path_bytes` back as they came; `name` has no exact form beside it.
    if (auto exact = exact_form_if_needed(entry.path)) out["path_bytes"] = std::move(*exact);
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
    out["root"] = path_text(result.root);
    out["files"] = result.files;
    out["groups"] = std::move(groups);
    out["wasted"] = result.wasted;
    out["largest"] = entries_json(result.largest);
    out["ms"] = result.ms;
    out["truncated"] = result.truncated;
    if (auto exact = exact_form_if_needed(result.root)) out["root_bytes"] = std::move(*exact);
    return out;
}

}  // namespace sorvane
