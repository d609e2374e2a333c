#pragma once

#include <string>
#include <vector>

namespace sorvane::platform {

// One line of /proc/self/mountinfo.
struct MountEntry {
    std::string mount_point;  // raw bytes, escapes decoded
    std::string fs_type;
    std::string source;
    // The folder of its file system shown here: "/" for a whole file system, a folder below it for
    // a bind mount (or a btrfs subvolume).
    std::string root = "/";
    std::string device = "";  // "major:minor" of its file system; empty when not known
};

std::vector<MountEntry> read_mounts();

// Decodes the octal escapes (\040 for a space) that mountinfo uses in paths.
std::string decode_mount_escapes(const std::string& field);

}  // namespace sorvane::platform
