#pragma once

#include <mutex>
#include <vector>

#include "platform/trash.hpp"

namespace sorvane {

inline constexpr std::size_t BIN_MAX = 300;

// The items the latest Trash search showed, newest first: the only items a restore accepts. A
// search replaces them, a restore removes what it put back, forget empties them.
struct BinListing {
    std::mutex mutex;
    std::vector<platform::BinEntry> entries;
};

// The one listing of the process, created empty on first use.
BinListing& bin_listing();

void replace_bin_listing(std::vector<platform::BinEntry> entries);
void forget_bin_listing();

}  // namespace sorvane
