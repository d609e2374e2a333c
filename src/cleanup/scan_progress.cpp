/*
 * Holds the one progress record that run_scan writes and clients poll. A stop only sets a flag,
 * which the scan reads before each candidate, while the emptied latest scan makes move_copies skip
 * every path.
 */
#include "scan_progress.hpp"

#include "latest_scan.hpp"

namespace sorvane {

ScanProgress& scan_progress() {
    static ScanProgress progress;
    return progress;
}

Json progress_snapshot() {
    const ScanProgress& progress = scan_progress();
    Json out = Json::object();
    out["phase"] = progress.phase.load(std::memory_order_relaxed);
    out["files"] = progress.files.load(std::memory_order_relaxed);
    out["compared"] = progress.compared.load(std::memory_order_relaxed);
    out["to_compare"] = progress.to_compare.load(std::memory_order_relaxed);
    return out;
}

void stop_scan() {
    scan_progress().stop.store(true, std::memory_order_relaxed);
    latest_scan().clear();
}

}  // namespace sorvane
