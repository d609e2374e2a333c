#include "trash_dirs.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <set>
#include <utility>

#include "environment.hpp"
#include "folder_listing.hpp"
#include "mounts.hpp"

namespace sorvane::platform {
namespace {

// File systems that never hold a trash; autofs is left alone so a listing mounts nothing.
bool is_pseudo_file_system(const std::string& type) {
    static const std::set<std::string> pseudo{
        "proc",        "sysfs",      "cgroup",   "cgroup2", "devpts",     "mqueue",    "debugfs",
        "tracefs",     "securityfs", "pstore",   "bpf",     "configfs",   "fusectl",   "hugetlbfs",
        "binfmt_misc", "autofs",     "efivarfs", "nsfs",    "rpc_pipefs", "selinuxfs", "devtmpfs"};
    return pseudo.count(type) != 0;
}

std::string join(const std::string& folder, const std::string& name) {
    return folder == "/" ? "/" + name : folder + "/" + name;
}

bool is_own_plain_folder(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == getuid();
}

// A shared $topdir/.Trash is trusted only as a real folder with the sticky bit; otherwise anyone
// could have planted it, and nothing inside it may be used.
bool is_sticky_shared_trash(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && (info.st_mode & S_ISVTX);
}

std::string shared_trash(const std::string& top) {
    return join(top, ".Trash") + "/" + std::to_string(getuid());
}

std::string own_trash(const std::string& top) {
    return join(top, ".Trash-" + std::to_string(getuid()));
}

// Makes `path` a folder with mode 0700 unless one is there; true when it is usable. On a volume
// it must be ours and no link; the home trash is the user's own and may be reached through links.
bool ensure_folder(const std::string& path, bool home) {
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat info {};
    if (home) return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    if (is_own_plain_folder(path)) return true;
    errno = EPERM;
    return false;
}

bool ensure_own_folder(const std::string& path) {
    return ensure_folder(path, false);
}

bool ensure_parts(const std::string& trash, bool home) {
    return ensure_folder(trash + "/files", home) && ensure_folder(trash + "/info", home);
}

// Creates the missing folders of an absolute path, each with mode 0700.
bool make_folders(const std::string& path) {
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
        if (slash == std::string::npos) return true;
    }
}

// The device of `path`, or of its nearest existing folder when it does not exist yet.
dev_t device_of_nearest(std::string path) {
    struct stat info {};
    while (stat(path.c_str(), &info) != 0) {
        const auto slash = path.rfind('/');
        if (slash == std::string::npos || path == "/") return 0;
        path = slash == 0 ? "/" : path.substr(0, slash);
    }
    return info.st_dev;
}

// The mount of the nearest folder that exists at or above `path`, links followed.
std::optional<std::uint64_t> mount_of_nearest(std::string path) {
    for (;;) {
        auto folder = OpenFolder::open(path, OpenFolder::Follow::Link);
        if (folder) return folder->mount_id();
        const auto slash = path.rfind('/');
        if (slash == std::string::npos || path == "/") return std::nullopt;
        path = slash == 0 ? "/" : path.substr(0, slash);
    }
}

// A volume's trash is used only when its files/ and info/ (those that exist) are real folders on
// the trash's own mount. A link there would let whoever controls the volume list and move files of
// any other folder (the home folder included) as if they were trash items.
bool parts_stay_on_volume(const std::string& trash) {
    auto top = OpenFolder::open(trash, OpenFolder::Follow::NoLink);
    if (!top) return false;
    for (const char* part : {"files", "info"}) {
        if (!top->open_child(part) && errno != ENOENT) return false;
    }
    return true;
}

bool on_device(const std::string& path, dev_t device) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && info.st_dev == device;
}

// Why a volume's trash cannot be used, from the errno of the step that failed: a trash that is not
// ours (or that we may not create) is one Sorvane may not use; anything else, a full or read-only
// drive above all, is the system's own reason.
Failure no_usable_trash(int error) {
    if (error == EPERM || error == EACCES || error == 0)
        return fail("its drive has no Trash that Sorvane may use");
    return fail("its drive's Trash cannot be made: " + std::string(std::strerror(error)));
}

}  // namespace

std::string home_trash_path() {
    return data_home() + "/Trash";
}

std::string mount_point_of(const std::string& real_path) {
    std::string best = "/";
    for (const auto& mount : read_mounts()) {
        const auto& point = mount.mount_point;
        const bool holds = real_path == point || (real_path.size() > point.size() &&
                                                  real_path.compare(0, point.size(), point) == 0 &&
                                                  (point == "/" || real_path[point.size()] == '/'));
        if (holds && point.size() > best.size()) best = point;
    }
    return best;
}

std::vector<TrashDir> existing_trash_dirs() {
    std::vector<TrashDir> dirs;
    std::set<std::pair<dev_t, ino_t>> seen;
    auto add = [&](const std::string& path, const std::string& top, bool home) {
        struct stat info {};
        if (stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return;
        if (!seen.insert({info.st_dev, info.st_ino}).second) return;
        dirs.push_back(TrashDir{path, top, home});
    };
    const std::string home = home_trash_path();
    // The home trash lives in $XDG_DATA_HOME: its relative Path= values start there.
    add(home, data_home(), true);
    for (const auto& mount : read_mounts()) {
        if (is_pseudo_file_system(mount.fs_type)) continue;
        const std::string& top = mount.mount_point;
        if (is_sticky_shared_trash(join(top, ".Trash")) && is_own_plain_folder(shared_trash(top)) &&
            parts_stay_on_volume(shared_trash(top)))
            add(shared_trash(top), top, false);
        if (is_own_plain_folder(own_trash(top)) && parts_stay_on_volume(own_trash(top)))
            add(own_trash(top), top, false);
    }
    return dirs;
}

Result<TrashDir> trash_dir_for(const std::string& real_path, dev_t device) {
    const std::string home = home_trash_path();
    // The home trash takes items of its own mount only: a bind mount of the home file system
    // shows the same device, but the kernel moves nothing from one mount to another, so such an
    // item goes to the trash at the top of its own mount.
    const auto slash = real_path.rfind('/');
    const std::string folder = slash == 0 ? "/" : real_path.substr(0, slash);
    const auto item_mount = mount_of_nearest(folder);
    if (device_of_nearest(home) == device && item_mount && mount_of_nearest(home) == item_mount) {
        if (!make_folders(home) || !ensure_parts(home, true))
            return fail("the Trash folder " + home + " cannot be made: " + std::strerror(errno));
        if (!on_device(home + "/files", device)) return no_usable_trash(0);
        return TrashDir{home, data_home(), true};
    }
    const std::string top = mount_point_of(real_path);
    if (is_sticky_shared_trash(join(top, ".Trash"))) {
        const std::string shared = shared_trash(top);
        if (ensure_own_folder(shared) && ensure_parts(shared, false) && on_device(shared, device) &&
            parts_stay_on_volume(shared))
            return TrashDir{shared, top, false};
    }
    const std::string own = own_trash(top);
    errno = 0;
    if (ensure_own_folder(own) && ensure_parts(own, false)) {
        if (on_device(own, device) && parts_stay_on_volume(own)) return TrashDir{own, top, false};
        errno = 0;
    }
    return no_usable_trash(errno);
}

}  // namespace sorvane::platform
