#pragma once

#include <string>
#include <vector>

#include "base/result.hpp"
#include "base/tokens.hpp"

namespace sorvane {

// Candidate paths from Spotlight's mdfind whose names hold the first token, anywhere or (with a
// place) inside that place; the other tokens act through the ranking.
Result<std::vector<std::string>> spotlight_search(const Tokens& tokens,
                                                  const std::string* place = nullptr);

}  // namespace sorvane
