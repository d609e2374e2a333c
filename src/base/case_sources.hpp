#pragma once

#include <string>
#include <vector>

namespace sorvane {

// Every character whose full lower-case form (in either context of final sigma) holds `c`, as
// UTF-8, in code point order; `c` itself is among them when it is its own lower case. Empty when no
// lower-cased text can ever hold `c`. A search uses it to know which bytes must be on disk for a
// path's lower-cased form to hold a token.
std::vector<std::string> lower_case_sources(char32_t c);

}  // namespace sorvane
