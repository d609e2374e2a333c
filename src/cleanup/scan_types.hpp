#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/json.hpp"

namespace sorvane {

inline constexpr std::uint64_t DUP_MIN_SIZE = 262144;
inline constexpr std::uint64_t SAMPLE_LEN = 16384;
inline constexpr std::size_t LARGEST_MAX = 50;
inline constexpr std::size_t GROUP_MAX = 500;
inline constexpr std::uint64_t SCAN_FILE_CAP = 2'000'000;
inline constexpr std::uint64_t PROGRESS_STEP = 512;

// One file as a scan reports it. `path` and `name` are the exact bytes; the answer shows them as
// text, with the exact bytes beside them where the text is not exact.
struct FileEntry {
    std::string path;
    std::string name;
    std::uint64_t size = 0;
    std::int64_t t = 0;  // last write, ms since 1970; 0 for earlier times
};

struct DuplicateGroup {
    std::uint64_t size = 0;
    std::uint64_t wasted = 0;
    std::vector<FileEntry> files;
};

struct ScanResult {
    std::string root;
    std::uint64_t files = 0;
    std::vector<DuplicateGroup> groups;
    std::uint64_t wasted = 0;
    std::vector<FileEntry> largest;
    double ms = 0;
    bool truncated = false;
};

Json to_json(const FileEntry& entry);
Json to_json(const ScanResult& result);

}  // namespace sorvane
