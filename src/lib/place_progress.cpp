/*
 * Decodes the path during preparation, so a bad argument fails before a job exists; the job owns
 * its path and reads the progress when run.
 */
#include "place_progress.hpp"

#include "base/args.hpp"
#include "sources/files/walk_registry.hpp"

namespace sorvane {

Result<Job> prepare_place_progress(Json& args) {
    auto path = ArgReader("place_progress", args).path("path", "path_bytes");
    if (!path) return Failure{path.error()};
    return Job([path = std::move(*path)]() -> Result<Json> {
        auto [count, complete] = walk_progress(path);
        return Json::array({count, complete});
    });
}

}  // namespace sorvane
