#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "base/tokens.hpp"

namespace sorvane {

// The LIKE pattern for one token: "%", the token with control characters dropped, "%", "[" and
// "_" bracketed and single quotes doubled, then "%".
std::string like_pattern(std::string_view token);

// The Windows Search SQL asking for 4 x `limit` paths whose name or folder holds every token.
std::string windows_search_query(const Tokens& tokens, std::size_t limit);

}  // namespace sorvane
