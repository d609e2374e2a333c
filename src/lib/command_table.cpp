#include "command_table.hpp"

#include <array>

#include "args.hpp"
#include "cleanup/cleanup_scan.hpp"
#include "cleanup/cleanup_trash.hpp"
#include "forget.hpp"
#include "locate.hpp"
#include "pick_folder.hpp"
#include "places.hpp"
#include "platform/platform_texts.hpp"
#include "preview.hpp"
#include "reveal.hpp"
#include "sources/bin/trash_restore.hpp"
#include "sources/files/walk_registry.hpp"
#include "status.hpp"

namespace sorvane {
namespace {

Result<Job> prepare_place_progress(Json& args) {
    auto path = ArgReader("place_progress", args).text("path");
    if (!path) return Failure{path.error()};
    return Job([path = std::move(*path)]() -> Result<Json> {
        auto [count, complete] = walk_progress(path);
        return Json::array({count, complete});
    });
}

Result<Job> prepare_forget(Json&) {
    return Job([]() -> Result<Json> {
        forget_everything();
        return Json(nullptr);
    });
}

Result<Job> prepare_setup_tabs(Json&) {
    return Job([]() -> Result<Json> { return fail(platform_texts::tabs_unavailable); });
}

constexpr std::array<CommandRow, 15> TABLE{{
    {"locate", Thread::Task, prepare_locate},
    {"status", Thread::Task, prepare_status},
    {"places", Thread::Task, prepare_places},
    {"pick_folder", Thread::Task, prepare_pick_folder},
    {"place_progress", Thread::Inline, prepare_place_progress},
    {"forget", Thread::Inline, prepare_forget},
    {"preview", Thread::Task, prepare_preview},
    {"reveal", Thread::Inline, prepare_reveal},
    {"setup_tabs", Thread::Inline, prepare_setup_tabs},
    {"trash_restore", Thread::TaskBlocking, prepare_trash_restore},
    {"open_bin", Thread::Inline, prepare_open_bin},
    {"cleanup_scan", Thread::TaskBlocking, prepare_cleanup_scan},
    {"cleanup_progress", Thread::Inline, prepare_cleanup_progress},
    {"cleanup_stop", Thread::Inline, prepare_cleanup_stop},
    {"cleanup_trash", Thread::TaskBlocking, prepare_cleanup_trash},
}};

}  // namespace

std::span<const CommandRow> command_table() {
    return TABLE;
}

}  // namespace sorvane
