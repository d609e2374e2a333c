/*
 * Scans the arguments after the program's path and stops at the first match; with no such
 * arguments the loop never runs and the answer is false.
 */
#include "native_messaging_launch.hpp"

#include <string_view>

namespace sorvane {

bool is_native_messaging_launch(int argc, const char* const* argv) {
    constexpr std::string_view origin_prefix = "chrome-extension://";
    for (int i = 1; i < argc; ++i) {
        std::string_view argument = argv[i];
        if (argument.size() >= 19 && argument.starts_with(origin_prefix)) return true;
        if (argument == TABS_EXTENSION_ID) return true;
    }
    return false;
}

}  // namespace sorvane
