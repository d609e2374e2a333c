#pragma once

#include <atomic>
#include <cstdint>

#include "base/json.hpp"

namespace sorvane {

// Written by the running scan and read without a lock: each value is a single machine word, so a
// reader may see the four numbers from slightly different moments.
struct ScanProgress {
    std::atomic<std::uint8_t> phase{0};
    std::atomic<std::uint64_t> files{0};
    std::atomic<std::uint64_t> compared{0};
    std::atomic<std::uint64_t> to_compare{0};
    std::atomic<bool> stop{false};
};

ScanProgress& scan_progress();

// {"phase", "files", "compared", "to_compare"} as they are now.
Json progress_snapshot();

// Asks a running scan to stop and drops the latest scan's results.
void stop_scan();

}  // namespace sorvane
