/*
 * Gives a test process mounts of its own: it first leaves the shared mount namespace, and the
 * tmpfs and bind mounts made afterwards stay inside the new one. Functions that can fail return
 * text naming the step and the errno message, or an empty string on success. An Unmounter detaches
 * a mounted folder at the end of its scope.
 */
#include "mount_namespace.hpp"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace sorvane::testing {
namespace {

std::string reason(const char* step) {
    return std::string(step) + ": " + std::strerror(errno);
}

// The kernel takes an id map in a single write, so a short write counts as failure.
bool write_text(const char* path, const std::string& text) {
    const int fd = open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    return ok;
}

}  // namespace

std::string enter_private_mount_namespace() {
    // Read before unshare, since a new user namespace shows overflow ids until its maps are
    // written. Uid 1000 gives the map "1000 1000 1".
    const uid_t uid = getuid();
    const gid_t gid = getgid();
    if (uid == 0) {
        if (unshare(CLONE_NEWNS) != 0) return reason("unshare(CLONE_NEWNS)");
    } else {
        if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return reason("unshare(CLONE_NEWUSER)");
        // The same ids inside as outside, so files keep their owner and the Trash its name.
        write_text("/proc/self/setgroups", "deny");
        if (!write_text("/proc/self/uid_map",
                        std::to_string(uid) + " " + std::to_string(uid) + " 1"))
            return reason("uid_map");
        if (!write_text("/proc/self/gid_map",
                        std::to_string(gid) + " " + std::to_string(gid) + " 1"))
            return reason("gid_map");
    }
    // Nothing mounted here may reach the parent namespace.
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return reason("making / private");
    return {};
}

std::string mount_tmpfs(const std::string& folder, unsigned long size_bytes, unsigned long inodes) {
    std::string options = "size=" + std::to_string(size_bytes) + ",mode=0755";
    // nr_inodes=0 would lift the limit, so 0 leaves the option out and keeps the kernel's default.
    if (inodes != 0) options += ",nr_inodes=" + std::to_string(inodes);
    if (mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) != 0)
        return reason("mounting a tmpfs");
    return {};
}

std::string bind_mount(const std::string& from, const std::string& to) {
    // Without MS_REC, mounts below `from` do not come along.
    if (mount(from.c_str(), to.c_str(), nullptr, MS_BIND, nullptr) != 0)
        return reason("bind mount");
    return {};
}

Unmounter::~Unmounter() {
    // MNT_DETACH works even while files in the folder are still open.
    umount2(folder_.c_str(), MNT_DETACH);
}

}  // namespace sorvane::testing
