#include "places.hpp"

#include <algorithm>
#include <array>
#include <string_view>

#include "platform/environment.hpp"
#include "platform/file_info.hpp"
#include "platform/volumes.hpp"
#include "volume_info.hpp"

namespace sorvane {
namespace {

struct CloudFolder {
    const char* label;
    const char* folder;
};

constexpr std::array<CloudFolder, 6> CLOUD_FOLDERS{{
    {"Dropbox", "Dropbox"},
    {"OneDrive", "OneDrive"},
    {"Google Drive", "Google Drive"},
    {"Nextcloud", "Nextcloud"},
    {"pCloud", "pCloudDrive"},
    {"MEGA", "MEGA"},
}};

bool is_below(std::string_view path, std::string_view folder) {
    return path == folder || (path.starts_with(folder) && path[folder.size()] == '/');
}

// Boot partitions, snap packages and runtime mounts are no place to search; removable media
// that the desktop mounts under /run/media/USER are.
bool left_out(std::string_view mount_point) {
    if (mount_point == "/boot" || mount_point == "/boot/efi" || mount_point == "/efi") return true;
    if (is_below(mount_point, "/snap") || is_below(mount_point, "/var/snap")) return true;
    return is_below(mount_point, "/run") && !mount_point.starts_with("/run/media/");
}

std::string last_component(const std::string& path) {
    auto slash = path.rfind('/');
    std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
    return last.empty() ? path : last;
}

Place drive_place(const std::string& mount_point, bool removable) {
    Place place;
    place.path = mount_point;
    place.indexed = mount_point == "/";
    if (removable && mount_point != "/") {
        place.kind = "usb";
        place.label = last_component(mount_point);
    } else {
        place.kind = "drive";
        place.label = "Drive " + mount_point;
    }
    return place;
}

// Whether `a` should stand for its file system rather than `b`, another mount of it: the root
// folder first, then the mount that shows the most of it (a bind mount shows a folder inside).
bool stands_for_file_system(const platform::MountEntry& a, const platform::MountEntry& b) {
    if ((a.mount_point == "/") != (b.mount_point == "/")) return a.mount_point == "/";
    return a.root.size() < b.root.size();
}

// Each file system once: a bind mount or a second mount of one device shows the same volume with
// the same figures, so only the mount that stands for it is kept, in its place in the table.
std::vector<platform::MountEntry> one_mount_per_file_system(
    const std::vector<platform::MountEntry>& mounts) {
    std::vector<platform::MountEntry> kept;
    for (const auto& mount : mounts) {
        auto same = std::find_if(kept.begin(), kept.end(), [&](const platform::MountEntry& k) {
            return !mount.device.empty() && k.device == mount.device;
        });
        if (same == kept.end())
            kept.push_back(mount);
        else if (stands_for_file_system(mount, *same))
            *same = mount;
    }
    return kept;
}

}  // namespace

std::vector<Place> drive_places(const std::vector<platform::MountEntry>& all_mounts) {
    std::vector<platform::MountEntry> mounts;
    for (const auto& mount : all_mounts)
        if (platform::is_local_volume(mount) && !left_out(mount.mount_point))
            mounts.push_back(mount);
    std::vector<Place> drives;
    for (const auto& mount : one_mount_per_file_system(mounts)) {
        if (!platform::is_folder(mount.mount_point)) continue;
        bool seen = std::any_of(drives.begin(), drives.end(),
                                [&](const Place& p) { return p.path == mount.mount_point; });
        if (seen) continue;
        drives.push_back(drive_place(mount.mount_point, platform::is_removable_volume(mount)));
    }
    std::stable_partition(drives.begin(), drives.end(),
                          [](const Place& place) { return place.path == "/"; });
    return drives;
}

std::vector<Place> list_places(const std::vector<platform::MountEntry>& mounts) {
    std::vector<Place> places;
    if (const auto home = platform::home_folder()) {
        places.push_back({"Your home folder", "home", *home, true, {}, {}, {}});
        for (const auto& cloud : CLOUD_FOLDERS) {
            std::string path = *home + "/" + cloud.folder;
            if (platform::is_folder(path))
                places.push_back({cloud.label, "cloud", path, true, {}, {}, {}});
        }
    }
    auto drives = drive_places(mounts);
    places.insert(places.end(), drives.begin(), drives.end());
    return places;
}

Result<Job> prepare_places(Json&) {
    return Job([]() -> Result<Json> {
        auto places = list_places(platform::read_mounts());
        fill_volume_info(places);
        Json answer = Json::array();
        for (const auto& place : places) answer.push_back(place_json(place));
        return answer;
    });
}

}  // namespace sorvane
