/*
 * Preparing succeeds whatever the arguments hold; the failure comes when the job runs.
 */
#include "setup_tabs.hpp"

#include "platform/platform_texts.hpp"

namespace sorvane {

Result<Job> prepare_setup_tabs(Json&) {
    return Job([]() -> Result<Json> { return fail(platform_texts::tabs_unavailable); });
}

}  // namespace sorvane
