/*
 * Ties each command name to the thread its job runs on and to the function that decodes its
 * arguments. The bridge searches these rows by name.
 */
#include "command_table.hpp"

#include <array>

#include "cleanup/cleanup_scan.hpp"
#include "cleanup/cleanup_trash.hpp"
#include "forget.hpp"
#include "locate.hpp"
#include "open_bin.hpp"
#include "pick_folder.hpp"
#include "place_progress.hpp"
#include "places.hpp"
#include "preview.hpp"
#include "reveal.hpp"
#include "setup_tabs.hpp"
#include "sources/bin/trash_restore_command.hpp"
#include "status.hpp"

namespace sorvane {
namespace {

// The count must grow with a new row, as a longer list does not compile. `cleanup_progress` and
// `cleanup_stop` are inline, so they need no pool worker while `cleanup_scan` is running.
constexpr std::array<CommandRow, 15> TABLE{{
    {"locate", Thread::TaskWaiting, prepare_locate},
    {"status", Thread::Task, prepare_status},
    {"places", Thread::Task, prepare_places},
    {"pick_folder", Thread::Task, prepare_pick_folder},
    {"place_progress", Thread::Inline, prepare_place_progress},
    {"forget", Thread::Inline, prepare_forget},
    {"preview", Thread::Task, prepare_preview},
    {"reveal", Thread::TaskWaiting, prepare_reveal},
    {"setup_tabs", Thread::Inline, prepare_setup_tabs},
    {"trash_restore", Thread::TaskBlocking, prepare_trash_restore},
    {"open_bin", Thread::TaskWaiting, prepare_open_bin},
    {"cleanup_scan", Thread::TaskBlocking, prepare_cleanup_scan},
    {"cleanup_progress", Thread::Inline, prepare_cleanup_progress},
    {"cleanup_stop", Thread::Inline, prepare_cleanup_stop},
    {"cleanup_trash", Thread::TaskBlocking, prepare_cleanup_trash},
}};

}  // namespace

std::span<const CommandRow> command_table() {
    // The span points at static storage, so pointers to rows stay valid.
    return TABLE;
}

}  // namespace sorvane
