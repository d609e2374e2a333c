#pragma once

#include "platform/read_only_file.hpp"

namespace sorvane {

inline constexpr std::size_t COMPARE_CHUNK = 65536;

// Whether `a` and `b`, read front to back from where they stand, hold the same bytes up to the end
// of `a`. Reads in 64 KiB steps and stops at the first run that differs or fails. The caller has
// found their sizes equal, so reaching the end of `a` means both ends are reached.
bool same_content(platform::ReadOnlyFile& a, platform::ReadOnlyFile& b);

}  // namespace sorvane
