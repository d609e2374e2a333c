/*
 * Turns the scan's three commands into jobs. The path is decoded while the job is prepared, so a
 * bad argument fails before any job exists; the disk and the shared progress are touched only when
 * a job runs.
 */
#include "cleanup_scan.hpp"

#include "base/args.hpp"
#include "run_scan.hpp"
#include "scan_progress.hpp"

namespace sorvane {

Result<Job> prepare_cleanup_scan(Json& args) {
    auto path = ArgReader("cleanup_scan", args).path("path", "path_bytes");
    if (!path) return Failure{path.error()};
    return Job([path = std::move(*path)]() -> Result<Json> {
        auto result = run_scan(path);
        if (!result) return Failure{result.error()};
        return to_json(*result);
    });
}

Result<Job> prepare_cleanup_progress(Json&) {
    return Job([]() -> Result<Json> { return progress_snapshot(); });
}

Result<Job> prepare_cleanup_stop(Json&) {
    return Job([]() -> Result<Json> {
        stop_scan();
        return Json(nullptr);
    });
}

}  // namespace sorvane
