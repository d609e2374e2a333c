#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace sorvane {

// What a path's own bytes must hold for its lower-cased form to hold one token: at least one of the
// alternatives, compared ignoring ASCII case. This holds for every path without a character that
// lower-cases into ASCII (U+0130, U+212A); those few are checked in full apart.
struct TokenNeedle {
    std::vector<std::string> alternatives;  // none: no path can hold the token
    // The one alternative is the whole token, so finding it is a match and needs no check.
    bool whole_token = false;
};

// `token` is lower-cased already. Picks the most telling piece of the token: the longest stretch
// of characters that only they themselves lower-case into (ASCII, digits, most scripts without
// case), else one character together with every character that lower-cases into it.
TokenNeedle token_needle(std::string_view token);

}  // namespace sorvane
