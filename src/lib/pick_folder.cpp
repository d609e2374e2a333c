/*
 * Keeps one process-wide picker behind a mutex and looks it up when the job runs, not when it is
 * prepared.
 */
#include "pick_folder.hpp"

#include <mutex>

#include "place.hpp"
#include "volume_info.hpp"

namespace sorvane {
namespace {

std::mutex picker_lock;
FolderPicker installed_picker;

// Returns a copy, so the lock is free again before the picker runs and a long wait in it never
// blocks set_folder_picker.
FolderPicker current_picker() {
    std::lock_guard guard(picker_lock);
    return installed_picker;
}

}  // namespace

void set_folder_picker(FolderPicker picker) {
    std::lock_guard guard(picker_lock);
    installed_picker = std::move(picker);
}

Result<Job> prepare_pick_folder(Json&) {
    return Job([]() -> Result<Json> {
        auto picker = current_picker();
        if (!picker) return fail(NO_WINDOW_FOR_PICKER);
        auto chosen = picker(PICKER_TITLE);
        if (!chosen) return Json(nullptr);
        std::vector<Place> place{picked_folder_place(*chosen)};
        fill_volume_info(place);
        return place_json(place.front());
    });
}

}  // namespace sorvane
