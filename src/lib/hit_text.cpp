/*
 * Derives display text and file paths from a hit, choosing by its source id and by which optional
 * fields are set.
 */
#include "hit_text.hpp"

#include <charconv>

#include "base/path_bytes.hpp"

namespace sorvane {

ProgramName program_name(const Hit& hit) {
    static const std::string marker = " \u00B7 pid ";
    // Searches from the end, so a name that itself contains the marker is split at the last one.
    const auto at = hit.n.rfind(marker);
    if (at == std::string::npos) return {hit.n, std::nullopt};
    const char* first = hit.n.data() + at + marker.size();
    const char* last = hit.n.data() + hit.n.size();
    long pid = 0;
    auto [end, error] = std::from_chars(first, last, pid);
    // Digits must fill the rest of the name: `pid 42x` or an empty number leaves the whole name
    // unsplit.
    if (error != std::errc() || end != last || first == last) return {hit.n, std::nullopt};
    return {hit.n.substr(0, at), pid};
}

std::optional<std::string> hit_file(const Hit& hit) {
    if (hit.s == "files") return exact_path(hit.p, hit.pb);
    if (hit.s == "trash" && hit.id) return path_of_id(*hit.id);
    return std::nullopt;
}

std::string hit_line(const Hit& hit) {
    if (auto file = hit_file(hit)) return *file;
    if (hit.url) return *hit.url;
    if (hit.s == "proc") {
        ProgramName program = program_name(hit);
        if (program.pid) return program.name + " (pid " + std::to_string(*program.pid) + ")";
        return program.name;
    }
    return hit.p;
}

}  // namespace sorvane
