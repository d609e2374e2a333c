#include "file_hit.hpp"

#include <fcntl.h>
#include <sys/stat.h>

namespace sorvane {

std::string last_component(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::optional<Hit> file_hit(const std::string& path) {
    struct statx info {};
    if (statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT,
              STATX_TYPE | STATX_SIZE | STATX_MTIME, &info) != 0)
        return std::nullopt;
    Hit hit;
    hit.n = last_component(path);
    hit.p = path;
    hit.s = "files";
    hit.src = "This computer";
    if (S_ISDIR(info.stx_mode)) hit.k = "folder";
    if (S_ISREG(info.stx_mode)) hit.z = info.stx_size;
    // Times before 1970 give no time at all; later ones are whole milliseconds, rounded down.
    if (info.stx_mtime.tv_sec >= 0)
        hit.t = info.stx_mtime.tv_sec * 1000 + info.stx_mtime.tv_nsec / 1'000'000;
    return hit;
}

}  // namespace sorvane
