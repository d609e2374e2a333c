#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace sorvane::app {

// One page file stored in the executable, Brotli-compressed by the build's asset packer.
struct EmbeddedAsset {
    std::string_view path;  // "/index.html"
    std::string_view content_type;
    const unsigned char* compressed;
    std::size_t compressed_size;
    std::size_t size;
};

// Generated at build time from dist/.
std::span<const EmbeddedAsset> embedded_assets();

}  // namespace sorvane::app
