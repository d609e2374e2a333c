// The search service: Sorvane's search for the desktop's own search box, without a window. The
// session bus starts it when GNOME Shell or KRunner first asks, and it ends after a quiet minute.

#include <charconv>
#include <cstdio>
#include <string_view>

#include "lib/about_arguments.hpp"
#include "search_provider/search_service.hpp"

namespace {

// Printed to stdout for --help and to stderr after a bad argument. The default of 60 is written
// out here, so it must change along with DEFAULT_IDLE_SECONDS.
constexpr const char* HELP =
    "Usage: sorvane-search-provider [--idle-seconds N] [--help | --version]\n"
    "\n"
    "Sorvane's search for GNOME Shell's overview and KRunner, without a window. The session bus\n"
    "starts it when the desktop first asks (once Sorvane is switched on in the desktop's search\n"
    "settings); it answers on org.sorvane.Sorvane.SearchProvider and ends after a minute without\n"
    "calls. It keeps nothing: no index, cache or log.\n"
    "\n"
    "  --idle-seconds N  end after N seconds without calls (default 60)\n"
    "  --help            print this help and exit\n"
    "  --version         print the version and exit\n";

constexpr std::uint64_t DEFAULT_IDLE_SECONDS = 60;

}  // namespace

// Help and version are answered before any option is checked, with status 0. A bad option gives 2,
// and otherwise the service decides the status.
int main(int argc, char** argv) {
    if (auto answer = sorvane::about_answer(argc, argv, HELP)) {
        std::fputs(answer->c_str(), stdout);
        return 0;
    }
    std::uint64_t idle_seconds = DEFAULT_IDLE_SECONDS;
    for (int i = 1; i < argc; ++i) {
        std::string_view argument = argv[i];
        // The last argument has no successor, so its value is empty and is refused below.
        std::string_view value = i + 1 < argc ? argv[i + 1] : "";
        auto [end, error] =
            std::from_chars(value.data(), value.data() + value.size(), idle_seconds);
        // The number must fill the whole value: "90" passes, while "90s" stops at the s, "-5" does
        // not parse as unsigned, and 0 is refused outright.
        if (argument != "--idle-seconds" || error != std::errc() ||
            end != value.data() + value.size() || value.empty() || idle_seconds == 0) {
            std::fprintf(stderr, "sorvane-search-provider: unknown argument %s\n\n%s", argv[i],
                         HELP);
            return 2;
        }
        // Skips the value just read. If the option is repeated, the last one wins.
        ++i;
    }
    return sorvane::search_provider::run_search_service(idle_seconds);
}
