#pragma once

#include <cstddef>
#include <functional>

namespace sorvane {

// Runs `scan(i)` for the parts i = 0, 1, ... of a list on up to `threads` threads (the caller's
// among them, the others from a pool kept for the process), starting parts in rising order, and
// starts no more once parts 0..k-1 have all finished and together found `wanted` items. `scan`
// returns how many items its part found and must be safe to run on several threads at once.
// Returns k: every part before it has run; parts from k on may or may not have. The first exception
// a part throws is thrown again here, after every thread has left `scan`.
std::size_t scan_in_order(std::size_t parts, std::size_t threads, std::size_t wanted,
                          const std::function<std::size_t(std::size_t)>& scan);

// How many threads a scan may use on this machine.
std::size_t scan_threads_available();

}  // namespace sorvane
