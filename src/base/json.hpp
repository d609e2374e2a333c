#pragma once

#include <nlohmann/json.hpp>

namespace sorvane {

// Keys keep the order they were written in, so records serialise with a fixed key order.
using Json = nlohmann::ordered_json;

}  // namespace sorvane
