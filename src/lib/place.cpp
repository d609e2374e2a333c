/*
 * Builds the place for a picked folder and turns places into JSON records.
 */
#include "place.hpp"

#include "base/path_bytes.hpp"
#include "base/unicode.hpp"

namespace sorvane {

Json place_json(const Place& place) {
    Json record = Json::object();
    record["label"] = path_text(place.label);
    record["kind"] = place.kind;
    record["path"] = to_valid_utf8(place.path);
    record["indexed"] = place.indexed;
    if (place.total) record["total"] = *place.total;
    if (place.free) record["free"] = *place.free;
    if (place.fs) record["fs"] = to_valid_utf8(*place.fs);
    if (auto exact = exact_form_if_needed(place.path)) record["path_bytes"] = std::move(*exact);
    return record;
}

Place picked_folder_place(const std::string& path) {
    // Trailing slashes are dropped for the label alone, while the path keeps them: "/data/photos/"
    // is labelled "photos". Trimming stops at one character, so "/" survives, its last component
    // is empty and the label falls back to the path as given.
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
