#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "base/tokens.hpp"
#include "index_kind.hpp"

namespace sorvane {

// Candidate paths from the kind's locate program: base names matching every token, and when that
// gives 39 lines or fewer, whole paths matching too (each path once).
Result<std::vector<std::string>> locate_program_search(const IndexKind& kind, const Tokens& tokens,
                                                       std::size_t limit);

// Candidate paths below `place` (a plain byte prefix of the path) matching every token.
Result<std::vector<std::string>> locate_program_place_search(const IndexKind& kind,
                                                             const Tokens& tokens,
                                                             std::size_t limit,
                                                             const std::string& place);

}  // namespace sorvane
