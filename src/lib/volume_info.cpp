/*
 * Adds size and file system details to places without letting a slow volume list hold up the
 * caller. fill_volume_info runs the lister on a detached thread that leaves its list in a shared
 * channel, and waits there until the deadline. Once a list has arrived, volume_of picks the volume
 * for each path and apply copies its figures. The channel's mutex guards the list on both sides.
 */
#include "volume_info.hpp"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace sorvane {
namespace {

// The one-item channel between the volume thread and the waiting command. Shared, so a thread
// that outlives the deadline still has somewhere to put its list.
struct VolumeChannel {
    std::mutex lock;
    std::condition_variable arrived;
    std::optional<std::vector<platform::Volume>> volumes;
};

std::string_view without_trailing_slashes(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    return path;
}

void apply(Place& place, const platform::Volume& volume) {
    // A total of zero counts as unknown, so the place keeps both of its earlier figures.
    if (volume.total != 0) {
        place.total = volume.total;
        place.free = volume.available;
    }
    if (!volume.fs.empty()) place.fs = volume.fs;
}

}  // namespace

bool is_path_prefix(std::string_view prefix, std::string_view path) {
    prefix = without_trailing_slashes(prefix);
    path = without_trailing_slashes(path);
    // The root needs its own case: for "/home" the byte after the prefix is 'h', which the last
    // test would refuse.
    if (prefix == "/") return path.starts_with('/');
    if (!path.starts_with(prefix)) return false;
    // "/mnt/a" covers "/mnt/a/b" but not "/mnt/ab", whose byte at index 6 is 'b'.
    return path.size() == prefix.size() || path[prefix.size()] == '/';
}

const platform::Volume* volume_of(std::string_view path,
                                  const std::vector<platform::Volume>& volumes) {
    const platform::Volume* found = nullptr;
    for (const auto& volume : volumes) {
        if (!is_path_prefix(volume.mount_point, path)) continue;
        if (found == nullptr || volume.mount_point.size() >= found->mount_point.size())
            found = &volume;
    }
    return found;
}

void fill_volume_info(std::vector<Place>& places, const VolumeLister& list,
                      std::chrono::milliseconds deadline) {
    auto until = std::chrono::steady_clock::now() + deadline;
    auto channel = std::make_shared<VolumeChannel>();
    // Both captures are copies, because the thread may still be running after this function has
    // returned.
    std::thread([channel, list] {
        std::vector<platform::Volume> volumes;
        try {
            volumes = list();
        } catch (...) {
            // An unreadable volume list only leaves the figures out.
        }
        std::lock_guard guard(channel->lock);
        // Set even when the lister threw: the empty list wakes the waiter at once instead of
        // costing it the whole deadline.
        channel->volumes = std::move(volumes);
        channel->arrived.notify_one();
    }).detach();

    std::unique_lock guard(channel->lock);
    if (!channel->arrived.wait_until(guard, until, [&] { return channel->volumes.has_value(); }))
        return;
    for (auto& place : places)
        if (const auto* volume = volume_of(place.path, *channel->volumes)) apply(place, *volume);
}

}  // namespace sorvane
