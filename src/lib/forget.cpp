/*
 * Clears state only when the job runs, not while `forget` is being prepared; the job then answers
 * null.
 */
#include "forget.hpp"

#include "cleanup/scan_progress.hpp"
#include "sources/bin/bin_listing.hpp"
#include "sources/files/walk_registry.hpp"

namespace sorvane {

void forget_everything() {
    forget_walks();
    forget_bin_listing();
    stop_scan();
}

Result<Job> prepare_forget(Json&) {
    return Job([]() -> Result<Json> {
        forget_everything();
        return Json(nullptr);
    });
}

}  // namespace sorvane
