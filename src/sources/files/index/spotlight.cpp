/*
 * Asks mdfind for names matching the first token only, below one folder when a place is given; the
 * remaining tokens are left for the ranking to check.
 */
#include "spotlight.hpp"

#include "base/secure_zero.hpp"
#include "platform/run_lines.hpp"

namespace sorvane {

Result<std::vector<std::string>> spotlight_search(const Tokens& tokens, const std::string* place) {
    if (tokens.empty()) return std::vector<std::string>{};
    std::vector<std::string> arguments;
    if (place != nullptr) arguments = {"-onlyin", *place};
    arguments.push_back("-name");
    arguments.push_back(*tokens.begin());
    auto lines = platform::run_lines("mdfind", arguments);
    secure_wipe(arguments);
    return lines;
}

}  // namespace sorvane
