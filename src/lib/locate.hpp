#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/command.hpp"
#include "base/json.hpp"
#include "base/scope.hpp"
#include "base/source_types.hpp"

namespace sorvane {

struct LocateRequest {
    std::string query;  // wiped as soon as the tokens are made
    SourceIds sources;
    std::optional<std::uint64_t> limit;
    std::optional<Scope> scope;

    LocateRequest() = default;
    LocateRequest(const LocateRequest&) = delete;
    LocateRequest& operator=(const LocateRequest&) = delete;
    ~LocateRequest();
};

inline constexpr std::size_t DEFAULT_LIMIT = 400;
inline constexpr std::size_t MAX_LIMIT = 2000;

std::size_t effective_limit(std::optional<std::uint64_t> limit);

// Runs one search over every source and answers {hits, ms, errors}.
Json locate(LocateRequest& request);

Result<Job> prepare_locate(Json& args);

}  // namespace sorvane
