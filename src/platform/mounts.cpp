/*
 * Lists the mounts this process sees, one entry per line of the kernel's table. Lines are split at
 * blanks first and the path fields decoded afterwards, since a decoded space would cut a path in
 * two. When the table cannot be opened the list is empty.
 */
#include "mounts.hpp"

#include <fstream>
#include <sstream>

namespace sorvane::platform {

std::string decode_mount_escapes(const std::string& field) {
    std::string out;
    out.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        // The first digit stops at 3 so that the value fits one byte (\377 is 255). Anything else
        // after a backslash is copied unchanged.
        const bool octal = field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' &&
                           field[i + 1] <= '3' && field[i + 2] >= '0' && field[i + 2] <= '7' &&
                           field[i + 3] >= '0' && field[i + 3] <= '7';
        if (octal) {
            // For \040 this is 0 * 64 + 4 * 8 + 0 = 32, a space.
            out.push_back(static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                                            (field[i + 3] - '0')));
            i += 3;
        } else {
            out.push_back(field[i]);
        }
    }
    return out;
}

std::vector<MountEntry> read_mounts() {
    // Fields: id parent major:minor root mount-point options [optional...] - type source super
    std::vector<MountEntry> mounts;
    std::ifstream file("/proc/self/mountinfo");
    std::string line;
    while (std::getline(file, line)) {
        std::istringstream fields(line);
        std::string id, parent, device, root, mount_point, field;
        if (!(fields >> id >> parent >> device >> root >> mount_point)) continue;
        // The number of optional fields varies, so only the lone "-" tells where the file system
        // type begins.
        while (fields >> field && field != "-") {
        }
        MountEntry entry;
        entry.mount_point = decode_mount_escapes(mount_point);
        entry.root = decode_mount_escapes(root);
        entry.device = device;
        fields >> entry.fs_type >> entry.source;
        entry.source = decode_mount_escapes(entry.source);
        mounts.push_back(std::move(entry));
    }
    return mounts;
}

}  // namespace sorvane::platform
