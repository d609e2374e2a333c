#pragma once

#include <cstdint>
#include <string>

#include "base/command.hpp"

namespace sorvane {

inline constexpr std::size_t TEXT_READ_MAX = 65536;
inline constexpr std::size_t NUL_PROBE_LEN = 4096;
inline constexpr std::size_t HEX_DUMP_LEN = 512;
inline constexpr std::uint64_t IMAGE_READ_MAX = 10485760;

// What the preview pane shows of one file.
struct PreviewResult {
    std::string kind;  // "text", "binary", "image", "none" or "empty"
    std::string body;
    std::uint64_t read = 0;  // bytes read from inside the file
    std::uint64_t size = 0;  // the file's size from its metadata
    double ms = 0;           // time taken, on the monotonic clock
};

// Reads a little of one file for a preview, bounded by its size before any read starts. Every
// read buffer is overwritten with zeros before it is freed; nothing is kept between calls.
Result<PreviewResult> preview_file(const std::string& path);

Json preview_json(PreviewResult result);

Result<Job> prepare_preview(Json& args);

}  // namespace sorvane
