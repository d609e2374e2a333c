#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/result.hpp"
#include "scan_progress.hpp"
#include "scan_types.hpp"

namespace sorvane {

// A file of at least DUP_MIN_SIZE bytes, kept for the comparing phase. The path is as listed (raw
// bytes), so the file can be opened again.
struct Candidate {
    std::string path;
    std::int64_t t = 0;
};

struct WalkOutcome {
    std::uint64_t files = 0;
    bool truncated = false;
    std::vector<FileEntry> largest;  // largest first
    std::unordered_map<std::uint64_t, std::vector<Candidate>> by_size;
};

// Whether a folder of this name is never entered by a scan (ASCII letters folded).
bool skipped_by_scan(std::string_view folder_name);

// Called where a scan reads the stop flag: before each folder is listed and before each candidate
// is sampled. Lets a test act at a known moment of a scan.
using CheckPoint = std::function<void()>;

struct WalkLimits {
    std::uint64_t file_cap = SCAN_FILE_CAP;
    CheckPoint check_point;
};

// Lists the tree below `root` once, depth-first, publishing the file count to `progress`. Links,
// mount points and dot-names are neither followed nor counted. Fails with "stopped" when the stop
// flag is seen before a folder is listed.
Result<WalkOutcome> scan_walk(const std::string& root, ScanProgress& progress,
                              const WalkLimits& limits = {});

// The listed time as whole ms since 1970, 0 for earlier times.
std::int64_t time_ms(std::int64_t seconds, std::uint32_t nanoseconds);

// `path` as text (U+FFFD for invalid bytes), with its last element as the name.
FileEntry file_entry(const std::string& path, std::uint64_t size, std::int64_t t);

}  // namespace sorvane
