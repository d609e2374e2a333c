/*
 * Wraps the file manager call in a job, so nothing opens until that job runs.
 */
#include "open_bin.hpp"

#include "platform/file_manager.hpp"

namespace sorvane {

Result<Json> open_bin() {
    if (auto failure = show_trash_in_file_manager()) return *failure;
    return Json(nullptr);
}

Result<Job> prepare_open_bin(Json&) {
    return Job([] { return open_bin(); });
}

}  // namespace sorvane
