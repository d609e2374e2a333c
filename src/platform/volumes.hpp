#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "mounts.hpp"

namespace sorvane::platform {

// One mounted fixed or removable volume: a file system backed by a block device.
struct Volume {
    std::string mount_point;
    std::uint64_t total = 0;      // bytes
    std::uint64_t available = 0;  // bytes available to this user
    std::string fs;               // file-system name, as mountinfo gives it
};

// The fixed and removable volumes in mountinfo order, with their sizes from statvfs.
std::vector<Volume> read_volumes();

// Whether a mount is a local volume: block-device backed, not a pseudo, network, loop, squashfs,
// tmpfs or overlay mount.
bool is_local_volume(const MountEntry& mount);

// Whether a local volume is removable media: the disk says so, or the desktop mounted it as media.
bool is_removable_volume(const MountEntry& mount);

}  // namespace sorvane::platform
