// Walks a folder in this process and prints the walk's bytes per path, against the path bytes.

#include <chrono>
#include <cstdio>

#include "sources/files/walker.hpp"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    sorvane::FolderWalk walk;
    const auto start = std::chrono::steady_clock::now();
    sorvane::run_walker(argv[1], walk);
    const double walk_ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::size_t path_bytes = 0;
    for (std::size_t i = 0; i < walk.paths.size(); ++i) path_bytes += walk.paths.at(i).size();
    const double count = static_cast<double>(walk.paths.size());
    const double held = static_cast<double>(walk.paths.bytes_reserved());
    std::printf(
        "{\"paths\": %zu, \"path_bytes\": %zu, \"held_bytes\": %zu, \"bytes_per_path\": %.2f, "
        "\"path_bytes_per_path\": %.2f, \"overhead_per_path\": %.2f, \"walk_ms\": %.1f}\n",
        walk.paths.size(), path_bytes, walk.paths.bytes_reserved(), held / count,
        static_cast<double>(path_bytes) / count, (held - static_cast<double>(path_bytes)) / count,
        walk_ms);
    return 0;
}
