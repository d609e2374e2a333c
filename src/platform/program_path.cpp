/*
 * Looks a program up along a colon-separated list of folders; the earliest folder with a match
 * wins.
 */
#include "program_path.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace sorvane::platform {

std::optional<std::string> find_program(std::string_view name, std::string_view search_path) {
    std::size_t start = 0;
    // For "/bin:/usr/bin" (13 bytes) start goes 0, 5, 14, and 14 ends the loop.
    while (start <= search_path.size()) {
        std::size_t end = search_path.find(':', start);
        if (end == std::string_view::npos) end = search_path.size();
        const std::string_view folder = search_path.substr(start, end - start);
        start = end + 1;
        if (folder.empty()) continue;
        std::string candidate = std::string(folder) + "/" + std::string(name);
        struct stat info {};
        // The regular-file test is needed because folders pass X_OK too; stat follows links, so a
        // linked program counts.
        if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
            access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return std::nullopt;
}

std::string program_search_path() {
    const char* path = std::getenv("PATH");
    return path != nullptr ? path : "/bin:/usr/bin";
}

}  // namespace sorvane::platform
