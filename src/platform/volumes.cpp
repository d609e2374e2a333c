/*
 * Turns the mount table into the list of local volumes with their sizes, and judges single mounts.
 * `read_volumes` passes each mount through `is_local_volume` and asks statvfs only about those
 * that pass. Whether a volume is removable is a separate question, answered from its mount point
 * or else from sysfs.
 */
#include "volumes.hpp"

#include <sys/statvfs.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string_view>

namespace sorvane::platform {
namespace {

// File systems that live on a block device but are not a volume the user would search.
constexpr std::array<std::string_view, 4> NOT_VOLUMES{"squashfs", "overlay", "tmpfs", "iso9660"};

bool starts_with(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// A file that cannot be opened gives an empty line, which the caller takes as not removable.
std::string read_first_line(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

// The kernel's removable flag of the disk behind a device node (a partition asks its disk).
bool device_is_removable(const std::string& device) {
    std::error_code error;
    // Device paths may be links, while sysfs lists the kernel's own node names, so links are
    // resolved first.
    auto real = std::filesystem::canonical(device, error);
    if (error) return false;
    std::filesystem::path block = "/sys/class/block";
    block /= real.filename();
    auto disk = std::filesystem::canonical(block, error);
    if (error) return false;
    // /sys/class/block/sdb1 resolves to a folder inside that of sdb, and only the disk's folder
    // has the `removable` file.
    if (std::filesystem::exists(disk / "partition", error)) disk = disk.parent_path();
    return read_first_line(disk / "removable") == "1";
}

bool mounted_as_media(std::string_view mount_point) {
    return starts_with(mount_point, "/media/") || starts_with(mount_point, "/run/media/");
}

}  // namespace

bool is_removable_volume(const MountEntry& mount) {
    return mounted_as_media(mount.mount_point) || device_is_removable(mount.source);
}

bool is_local_volume(const MountEntry& mount) {
    // Runs before the source check, because a squashfs or iso9660 mount can have an ordinary /dev/
    // source.
    for (auto excluded : NOT_VOLUMES)
        if (mount.fs_type == excluded) return false;
    if (mount.fs_type == "zfs") return true;  // datasets name their pool, not a device
    return starts_with(mount.source, "/dev/") && !starts_with(mount.source, "/dev/loop");
}

std::vector<Volume> read_volumes() {
    std::vector<Volume> volumes;
    for (const auto& mount : read_mounts()) {
        if (!is_local_volume(mount)) continue;
        struct statvfs figures {};
        // A mount that gives no figures is left out without failing the list.
        if (::statvfs(mount.mount_point.c_str(), &figures) != 0) continue;
        Volume volume;
        volume.mount_point = mount.mount_point;
        // Blocks are counted in units of f_frsize: 1000 blocks of 4096 bytes are 4096000. Widening
        // first keeps the product in 64 bits.
        volume.total = std::uint64_t{figures.f_blocks} * figures.f_frsize;
        volume.available = std::uint64_t{figures.f_bavail} * figures.f_frsize;
        volume.fs = mount.fs_type;
        volumes.push_back(std::move(volume));
    }
    return volumes;
}

}  // namespace sorvane::platform
