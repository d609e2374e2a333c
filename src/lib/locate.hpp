#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/command.hpp"
#include "base/hit.hpp"
#include "base/json.hpp"
#include "base/scope.hpp"
#include "base/source_types.hpp"
#include "base/tokens.hpp"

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

// What one search found: every source's hits in source order, the time taken and one text per
// failing source.
struct LocateOutcome {
    Hits hits;
    double ms = 0;
    std::vector<std::string> errors;
};

// Runs one search over every source (or the scope's place) for tokens already made.
LocateOutcome locate_tokens(const Tokens& tokens, const SourceIds& sources, std::size_t limit,
                            const std::optional<Scope>& scope);

// The same for a request: makes its tokens, wipes its query and, afterwards, the tokens.
LocateOutcome locate_hits(LocateRequest& request);

// The same search as the answer {hits, ms, errors}.
Json locate(LocateRequest& request);

Result<Job> prepare_locate(Json& args);

}  // namespace sorvane
