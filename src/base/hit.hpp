#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json.hpp"

namespace sorvane {

// One found thing, as every source produces it and the page lists it.
struct Hit {
    std::string n;    // name shown in the list
    std::string p;    // where it lives
    std::string s;    // source id
    std::string src;  // source label for the user
    std::optional<std::string> k;
    std::optional<std::uint64_t> z;
    std::optional<std::int64_t> t;
    std::optional<std::string> url;
    std::optional<std::string> id;
    // The path's exact bytes in escaped form, only when `p` is not exact (see path_bytes.hpp).
    std::optional<std::string> pb;
};

using Hits = std::vector<Hit>;

// Optional keys are left out, never written as null.
Json to_json(const Hit& hit);
Json to_json(const Hits& hits);

}  // namespace sorvane
