#include "place.hpp"

#include "base/unicode.hpp"

namespace sorvane {

Json place_json(const Place& place) {
    Json record = Json::object();
    record["label"] = to_valid_utf8(place.label);
    record["kind"] = place.kind;
    record["path"] = to_valid_utf8(place.path);
    record["indexed"] = place.indexed;
    if (place.total) record["total"] = *place.total;
    if (place.free) record["free"] = *place.free;
    if (place.fs) record["fs"] = to_valid_utf8(*place.fs);
    return record;
}

Place picked_folder_place(const std::string& path) {
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
    auto slash = trimmed.rfind('/');
    std::string last = slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
    return Place{.label = last.empty() ? path : last,
                 .kind = "folder",
                 .path = path,
                 .indexed = false,
                 .total = {},
                 .free = {},
                 .fs = {}};
}

}  // namespace sorvane
