#pragma once

#include <future>
#include <string>

#include "lib/bridge.hpp"

namespace sorvane::testing {

// One call through the bridge, waiting for its answer whatever thread it runs on.
inline Result<Json> call(const std::string& name, Json args = Json::object()) {
    auto promise = std::make_shared<std::promise<Result<Json>>>();
    auto answer = promise->get_future();
    dispatch(name, std::move(args),
             [promise](Result<Json> result) { promise->set_value(std::move(result)); });
    return answer.get();
}

}  // namespace sorvane::testing
