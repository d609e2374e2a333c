// Moving one path into the trash of its own file system.

#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string_view>

#include "base/unicode.hpp"
#include "child_process.hpp"
#include "trash.hpp"
#include "trash_dirs.hpp"
#include "trash_info.hpp"

namespace sorvane::platform {
namespace {

constexpr std::string_view INFO_SUFFIX = ".trashinfo";
// Bounds the search for a free name, so that a Trash full of clashes ends in a refusal.
constexpr int MAX_NAME_TRIES = 10000;

// Reads errno, so it has to run before any other call that could change it.
std::string system_reason() {
    return std::strerror(errno);
}

// `path` must not be empty, since its first byte is read. Trailing slashes go because the caller
// takes the name after the last one: "docs/" in /home/u becomes "/home/u/docs", while "/" stays as
// it is. If the working folder cannot be read, the path stays relative.
std::string absolute_path(const std::string& path) {
    std::string out = path;
    if (out.front() != '/') {
        char* here = getcwd(nullptr, 0);
        if (here != nullptr) {
            out = std::string(here) + "/" + out;
            std::free(here);
        }
    }
    while (out.size() > 1 && out.back() == '/') out.pop_back();
    return out;
}

// Shortens `text` to at most `bytes` without cutting a UTF-8 sequence in two.
std::string cut_utf8(const std::string& text, std::size_t bytes) {
    if (text.size() <= bytes) return text;
    // `text[end]` is the first byte left out. While it is a continuation byte the cut would split
    // a character, so it moves back: "aé" is 61 C3 A9, and a limit of 2 steps from A9 to C3 and
    // keeps "a".
    std::size_t end = bytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

// The name in files/ for the n-th try: "a.txt", then "a.2.txt", "a.3.txt"..., always short
// enough that the info file's name still fits.
std::string candidate_name(const std::string& name, int attempt) {
    // With a NAME_MAX of 255 and the ten bytes of the suffix, 245 bytes are left.
    const std::size_t limit = NAME_MAX - INFO_SUFFIX.size();
    if (attempt == 1 && name.size() <= limit) return name;
    const auto dot = name.rfind('.');
    // A leading dot starts no extension, so ".bashrc" becomes ".bashrc.2". An ending over 16
    // bytes, dot included, counts as part of the stem and may be cut.
    const bool has_extension = dot != std::string::npos && dot > 0 && name.size() - dot <= 16;
    const std::string stem = has_extension ? name.substr(0, dot) : name;
    const std::string extension = has_extension ? name.substr(dot) : "";
    const std::string tail = (attempt == 1 ? "" : "." + std::to_string(attempt)) + extension;
    // The tail is at most 22 bytes (".10000" and a 16-byte extension), so the subtraction cannot
    // wrap below zero.
    return cut_utf8(stem, limit - tail.size()) + tail;
}

// Creates the info file under a name nobody holds; false with errno set when it cannot be written.
// Sets `taken` when the name is in use.
bool write_info_exclusively(const std::string& info_path, const std::string& text, bool& taken) {
    taken = false;
    // O_EXCL makes the check and the creation one step, so two programs cannot both claim the same
    // name.
    const int fd =
        open(info_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        taken = errno == EEXIST;
        return false;
    }
    int error = write_all(fd, text) ? 0 : errno;
    // A write error may surface only at close, so that counts too, but the first error is the one
    // reported.
    if (close(fd) != 0 && error == 0) error = errno;
    if (error == 0) return true;
    // A half-written info file would keep the name occupied. Removing it may change errno, hence
    // the reset afterwards.
    unlink(info_path.c_str());
    errno = error;
    return false;
}

// The home trash records absolute paths, a volume's trash paths relative to its top:
// "/mnt/usb/a/b.txt" under "/mnt/usb" gives "a/b.txt". Checking for the slash keeps "/mnt/usb2/x"
// from passing as part of "/mnt/usb".
std::string path_value_for(const TrashDir& dir, const std::string& real) {
    if (dir.home) return real;
    const std::string& top = dir.volume_top;
    if (top == "/") return real.substr(1);
    if (real.size() > top.size() && real.compare(0, top.size(), top) == 0 &&
        real[top.size()] == '/')
        return real.substr(top.size() + 1);
    return real;
}

// A folder counts as inside itself; "/a/bc" is not inside "/a/b".
bool is_inside(const std::string& path, const std::string& folder) {
    return path == folder ||
           (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
            path[folder.size()] == '/');
}

}  // namespace

// Writes the info file first, which reserves the name, then renames the item to the matching name
// in files/. Whenever the rename fails, the info file is removed again, so no entry is left
// without its item. Answers the item's new path.
Result<std::string> move_to_trash(const std::string& path) {
    auto refuse = [&](const std::string& reason) {
        return fail("Could not move “" + to_valid_utf8(path) + "” to the Trash: " + reason);
    };
    if (path.empty()) return refuse("no path was given");
    const std::string absolute = absolute_path(path);
    const auto slash = absolute.rfind('/');
    const std::string name = absolute.substr(slash + 1);
    const std::string parent = slash == 0 ? "/" : absolute.substr(0, slash);
    if (name.empty() || name == "." || name == "..")
        return refuse("it does not name one file or folder");

    // lstat, so a link is trashed itself and not what it points to.
    struct stat item {};
    if (lstat(absolute.c_str(), &item) != 0) return refuse(system_reason());
    // Only the parent is resolved; resolving the whole path would replace a link with its target.
    char* real_parent = realpath(parent.c_str(), nullptr);
    if (real_parent == nullptr) return refuse(system_reason());
    const std::string real =
        std::string(real_parent) == "/" ? "/" + name : std::string(real_parent) + "/" + name;
    std::free(real_parent);

    auto dir = trash_dir_for(real, item.st_dev);
    if (!dir) return refuse(dir.error());
    if (is_inside(real, dir->path) || is_inside(dir->path, real))
        return refuse(is_inside(real, dir->path) ? "it is already in the Trash"
                                                 : "the Trash itself is inside it");

    // The text does not depend on the name tried, so one version and one deletion time serve each
    // attempt.
    const std::string info_text = format_trash_info(path_value_for(*dir, real), std::time(nullptr));
    for (int attempt = 1; attempt <= MAX_NAME_TRIES; ++attempt) {
        const std::string candidate = candidate_name(name, attempt);
        const std::string info_path = dir->path + "/info/" + candidate + std::string(INFO_SUFFIX);
        bool taken = false;
        if (!write_info_exclusively(info_path, info_text, taken)) {
            if (taken) continue;
            return refuse("its entry in the Trash cannot be written: " + system_reason());
        }
        const std::string target = dir->path + "/files/" + candidate;
        // RENAME_NOREPLACE answers EEXIST where a plain rename could overwrite an item already in
        // files/.
        if (renameat2(AT_FDCWD, real.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
            return target;
        // Kept because the unlink below may change errno.
        const int saved = errno;
        unlink(info_path.c_str());
        if (saved == EEXIST) continue;  // an item without its info file holds this name
        errno = saved;
        return refuse(system_reason());
    }
    return refuse("the Trash has no free name left for it");
}

}  // namespace sorvane::platform
