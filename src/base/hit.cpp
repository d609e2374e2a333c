/*
 * Turns hits into JSON, writing the four plain fields unconditionally and an optional field only
 * when it is set.
 */
#include "hit.hpp"

namespace sorvane {

Json to_json(const Hit& hit) {
    Json out = Json::object();
    out["n"] = hit.n;
    out["p"] = hit.p;
    out["s"] = hit.s;
    out["src"] = hit.src;
    if (hit.k) out["k"] = *hit.k;
    if (hit.z) out["z"] = *hit.z;
    if (hit.t) out["t"] = *hit.t;
    if (hit.url) out["url"] = *hit.url;
    if (hit.id) out["id"] = *hit.id;
    if (hit.pb) out["pb"] = *hit.pb;
    return out;
}

Json to_json(const Hits& hits) {
    // Starts as an array so that an empty list serialises as [] and not null.
    Json out = Json::array();
    for (const auto& hit : hits) out.push_back(to_json(hit));
    return out;
}

}  // namespace sorvane
