/*
 * Scans the arguments from index 1, past the program name, by exact, case-sensitive comparison;
 * the first match wins.
 */
#include "launch_arguments.hpp"

namespace sorvane::app {

bool has_switch(int argc, char** argv, std::string_view name) {
    for (int i = 1; i < argc; ++i)
        if (argv[i] == name) return true;
    return false;
}

std::optional<std::string> switch_value(int argc, char** argv, std::string_view prefix) {
    for (int i = 1; i < argc; ++i) {
        std::string_view argument = argv[i];
        // A bare "--search=" gives an empty string, which is distinct from no value.
        if (argument.starts_with(prefix)) return std::string(argument.substr(prefix.size()));
    }
    return std::nullopt;
}

std::optional<std::string> launch_search(int argc, char** argv) {
    return switch_value(argc, argv, "--search=");
}

}  // namespace sorvane::app
