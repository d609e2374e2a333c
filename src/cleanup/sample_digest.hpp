#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "scan_types.hpp"

namespace sorvane {

// The one read buffer of a scan's comparing phase, reused for every window of every file.
using SampleBuffer = std::array<unsigned char, SAMPLE_LEN>;

// SipHash-1-3 (keys zero) of the size as 8 little-endian bytes, then the 16 KiB windows at the
// start, the middle and the end of the file. Nothing when the file cannot be opened as a regular
// file (a link is not followed) or a window cannot be read in full. Meant for files of at least
// 48 KiB, where the windows do not overlap.
std::optional<std::uint64_t> sample_digest(const std::string& path, std::uint64_t size,
                                           SampleBuffer& buffer);

}  // namespace sorvane
