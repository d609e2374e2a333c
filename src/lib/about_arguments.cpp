/*
 * Compares whole arguments in order and returns at the first match, so neither `--help=x` nor
 * anything after a match has an effect.
 */
#include "about_arguments.hpp"

namespace sorvane {

std::string version_line() {
    return std::string("Sorvane ") + SORVANE_VERSION + "\n";
}

std::optional<std::string> about_answer(int argc, const char* const* argv, std::string_view help) {
    for (int i = 1; i < argc; ++i) {
        std::string_view argument = argv[i];
        if (argument == "--version") return version_line();
        if (argument == "--help") return std::string(help);
    }
    return std::nullopt;
}

}  // namespace sorvane
