#pragma once

#include <string>

#include "base/result.hpp"
#include "scan_types.hpp"
#include "scan_walk.hpp"

namespace sorvane {

// Scans the tree below `root` for files stored more than once and for the largest files, then
// makes the reported paths the latest scan. Fails with "that folder is no longer there" (progress
// untouched) or "stopped".
Result<ScanResult> run_scan(const std::string& root, const WalkLimits& limits = {});

}  // namespace sorvane
