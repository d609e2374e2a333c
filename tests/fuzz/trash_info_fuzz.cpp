// .trashinfo files as another program (or a planted one) may have written them.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/trash_info.hpp"

using namespace sorvane::platform;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    if (auto info = parse_trash_info(text)) {
        // A parsed Path= is never empty and never holds a NUL (it would end the path early).
        if (info->path.empty() || info->path.find('\0') != std::string::npos) std::abort();
        for (const bool inside : {false, true}) {
            for (const char* top : {"/", "/media/stick"}) {
                auto origin = resolve_origin(info->path, top, inside);
                if (!origin) continue;
                // Absolute, normalised, no way up, and inside the volume when asked.
                if (origin->empty() || origin->front() != '/' ||
                    origin->find("/../") != std::string::npos || origin->ends_with("/..") ||
                    origin->find("//") != std::string::npos || origin->ends_with("/"))
                    std::abort();
                const std::string prefix = std::string(top) == "/" ? "/" : std::string(top) + "/";
                if (inside && !origin->starts_with(prefix)) std::abort();
            }
        }
    }

    // Decoding undoes encoding, for every path without a NUL.
    if (text.find('\0') == std::string_view::npos) {
        auto back = percent_decode_path(percent_encode_path(text));
        if (!back || *back != text) std::abort();
    }
    if (auto decoded = percent_decode_path(text))
        if (decoded->find('\0') != std::string::npos) std::abort();

    (void)parse_deletion_date(text);
    return 0;
}
