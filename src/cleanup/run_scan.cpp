/*
 * Finds files stored more than once by narrowing: scan_walk lists the tree by size, sizes with a
 * single file are dropped, and compare_size groups the rest by a digest of samples. A group
 * therefore holds probable copies, and move_copies compares an item in full with its kept copy
 * before moving it. The run reports through the shared ScanProgress, watches its stop flag, and
 * ends by handing the reported paths to latest_scan, which limits what may be moved later.
 */
#include "run_scan.hpp"

#include <algorithm>
#include <chrono>
#include <set>
#include <unordered_map>
#include <utility>

#include "latest_scan.hpp"
#include "platform/file_info.hpp"
#include "sample_digest.hpp"
#include "scan_progress.hpp"
#include "scan_walk.hpp"

namespace sorvane {
namespace {

// These numbers reach the client as `phase` in progress_snapshot, so changing one changes the
// answer's meaning.
enum Phase : std::uint8_t { Idle = 0, Listing = 1, Comparing = 2, Finished = 3 };

void start_progress(ScanProgress& progress) {
    progress.stop.store(false, std::memory_order_relaxed);
    progress.files.store(0, std::memory_order_relaxed);
    progress.compared.store(0, std::memory_order_relaxed);
    progress.to_compare.store(0, std::memory_order_relaxed);
    progress.phase.store(Listing, std::memory_order_relaxed);
}

// Finished is set here too, so that a client polling the phase does not wait on a scan that has
// ended.
Failure stopped(ScanProgress& progress) {
    progress.phase.store(Finished, std::memory_order_relaxed);
    return fail("stopped");
}

// Oldest first; equal times put the shorter path text first; otherwise as found.
void order_group(DuplicateGroup& group) {
    std::stable_sort(group.files.begin(), group.files.end(),
                     [](const FileEntry& a, const FileEntry& b) {
                         if (a.t != b.t) return a.t < b.t;
                         return a.path.size() < b.path.size();
                     });
}

// Samples the candidates of one size; every digest shared by two or more becomes a group.
Result<bool> compare_size(std::uint64_t size, const std::vector<Candidate>& candidates,
                          ScanProgress& progress, const CheckPoint& check_point,
                          SampleBuffer& buffer, std::vector<DuplicateGroup>& groups) {
    // Lists in the order their digests were first seen, so the answer does not depend on hashing.
    std::vector<std::vector<FileEntry>> lists;
    std::unordered_map<std::uint64_t, std::size_t> list_of_digest;
    // Two names of one file (hard links) are not copies of each other and free nothing when one
    // goes: the first name found stands for the file.
    std::set<std::pair<dev_t, ino_t>> files_seen;
    for (const auto& candidate : candidates) {
        // The hook runs before the flag is read, so a stop requested inside it ends the scan at
        // this same candidate.
        if (check_point) check_point();
        if (progress.stop.load(std::memory_order_relaxed)) return stopped(progress);
        // Counted before the checks below, so files that are gone, hard-linked or unreadable still
        // bring `compared` up to `to_compare`.
        progress.compared.fetch_add(1, std::memory_order_relaxed);
        const auto state = platform::state_of(candidate.path);
        if (!state || !files_seen.emplace(state->device, state->inode).second) continue;
        auto digest = sample_digest(candidate.path, size, buffer);
        if (!digest) continue;
        // `lists.size()` is the index the next list will get. For a digest already known,
        // try_emplace keeps the old index and no list is added.
        auto [found, added] = list_of_digest.try_emplace(*digest, lists.size());
        if (added) lists.emplace_back();
        lists[found->second].push_back(file_entry(candidate.path, size, candidate.t));
    }
    for (auto& files : lists) {
        if (files.size() < 2) continue;
        // One file has to stay, so three files of 300000 bytes waste 600000. Braces evaluate left
        // to right, so the count is read before `files` is moved from.
        DuplicateGroup group{size, (files.size() - 1) * size, std::move(files)};
        order_group(group);
        groups.push_back(std::move(group));
    }
    return true;
}

// Every path of the kept groups, then every path of the largest list.
std::vector<std::string> reported_paths(const ScanResult& result) {
    std::vector<std::string> paths;
    for (const auto& group : result.groups)
        for (const auto& file : group.files) paths.push_back(file.path);
    for (const auto& entry : result.largest) paths.push_back(entry.path);
    return paths;
}

}  // namespace

Result<ScanResult> run_scan(const std::string& root, const WalkLimits& limits) {
    if (!platform::is_folder(root)) return fail("that folder is no longer there");
    const auto started = std::chrono::steady_clock::now();
    ScanProgress& progress = scan_progress();
    start_progress(progress);

    auto walked = scan_walk(root, progress, limits);
    if (!walked) return stopped(progress);
    WalkOutcome& walk = *walked;

    progress.files.store(walk.files, std::memory_order_relaxed);
    std::uint64_t to_compare = 0;
    for (auto it = walk.by_size.begin(); it != walk.by_size.end();) {
        if (it->second.size() < 2) {
            it = walk.by_size.erase(it);
        } else {
            to_compare += it->second.size();
            ++it;
        }
    }
    progress.to_compare.store(to_compare, std::memory_order_relaxed);
    progress.phase.store(Comparing, std::memory_order_relaxed);

    ScanResult result;
    SampleBuffer buffer;
    for (const auto& [size, candidates] : walk.by_size) {
        auto compared =
            compare_size(size, candidates, progress, limits.check_point, buffer, result.groups);
        if (!compared) return Failure{compared.error()};
    }

    std::stable_sort(
        result.groups.begin(), result.groups.end(),
        [](const DuplicateGroup& a, const DuplicateGroup& b) { return a.wasted > b.wasted; });
    // Cut after sorting, so the least wasteful groups go, and before summing, so `wasted` covers
    // only the groups that are reported.
    if (result.groups.size() > GROUP_MAX) result.groups.resize(GROUP_MAX);
    for (const auto& group : result.groups) result.wasted += group.wasted;

    result.root = root;
    result.files = walk.files;
    result.largest = std::move(walk.largest);
    result.truncated = walk.truncated;
    // Only what the answer shows is stored: a path found solely in a group that was cut cannot be
    // moved afterwards.
    latest_scan().replace(reported_paths(result));
    result.ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started)
            .count();
    progress.phase.store(Finished, std::memory_order_relaxed);
    return result;
}

}  // namespace sorvane
