#include "walker.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <unordered_set>
#include <vector>

#include "base/unicode.hpp"
#include "platform/mounts.hpp"

namespace sorvane {
namespace {

// Paths gathered since the last addition, laid end to end.
struct Batch {
    std::string bytes;
    std::vector<std::uint32_t> lengths;

    void add(std::string_view path) {
        bytes.append(path);
        lengths.push_back(static_cast<std::uint32_t>(path.size()));
    }
    std::size_t size() const { return lengths.size(); }
    void move_into(PathStore& store) {
        std::size_t at = 0;
        for (auto length : lengths) {
            store.append(std::string_view(bytes).substr(at, length));
            at += length;
        }
        bytes.clear();
        lengths.clear();
    }
};

// Mount points strictly below the walked folder, compared through the folder's resolved path, so
// the walk lists them but never crosses into another file system.
class MountPoints {
  public:
    explicit MountPoints(const std::string& root) : root_length_(root.size()) {
        char resolved[PATH_MAX];
        if (realpath(root.c_str(), resolved) == nullptr) return;
        resolved_root_ = resolved;
        std::string prefix = resolved_root_ == "/" ? "/" : resolved_root_ + "/";
        for (auto& mount : platform::read_mounts())
            if (mount.mount_point.size() > prefix.size() && mount.mount_point.starts_with(prefix))
                below_.insert(mount.mount_point);
    }

    bool contains(const std::string& path) const {
        if (below_.empty()) return false;
        std::string suffix = path.substr(root_length_);
        if (!suffix.starts_with('/')) suffix.insert(0, "/");
        return below_.contains(resolved_root_ == "/" ? suffix : resolved_root_ + suffix);
    }

  private:
    std::size_t root_length_;
    std::string resolved_root_;
    std::unordered_set<std::string> below_;
};

unsigned char entry_type(int folder_fd, const dirent* entry) {
    if (entry->d_type != DT_UNKNOWN) return entry->d_type;
    struct stat info {};
    if (fstatat(folder_fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) return DT_UNKNOWN;
    if (S_ISDIR(info.st_mode)) return DT_DIR;
    if (S_ISLNK(info.st_mode)) return DT_LNK;
    return DT_REG;
}

// An open folder that its subfolders are opened relative to, so the kernel resolves one name per
// folder rather than the whole path. Closed once its last pending subfolder has been opened.
class FolderFd {
  public:
    explicit FolderFd(int fd) : fd_(fd) {}
    ~FolderFd() { close(fd_); }
    FolderFd(const FolderFd&) = delete;
    FolderFd& operator=(const FolderFd&) = delete;
    int get() const { return fd_; }

  private:
    int fd_;
};

struct PendingFolder {
    std::string path;
    std::shared_ptr<const FolderFd> parent;  // null for the root, which is opened by its path
};

int open_folder(const PendingFolder& folder) {
    constexpr int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
    if (!folder.parent) return open(folder.path.c_str(), flags);
    const char* name = folder.path.c_str() + folder.path.rfind('/') + 1;
    return openat(folder.parent->get(), name, flags | O_NOFOLLOW);
}

// Lists one folder: pushes its subfolders on the stack and adds every kept entry to the batch.
void list_folder(const PendingFolder& folder, const MountPoints& mounts,
                 std::vector<PendingFolder>& stack, Batch& batch) {
    const int fd = open_folder(folder);
    if (fd < 0) return;
    const int own_fd = dup(fd);  // the listing stream owns one descriptor, the children the other
    DIR* dir = fdopendir(fd);
    if (dir == nullptr || own_fd < 0) {
        if (dir == nullptr) close(fd);
        if (dir != nullptr) closedir(dir);
        if (own_fd >= 0) close(own_fd);
        return;
    }
    auto self = std::make_shared<const FolderFd>(own_fd);
    // One buffer for every entry's path: the folder and a separator, then each name in turn.
    std::string path = folder.path;
    if (path.empty() || path.back() != '/') path.push_back('/');
    const std::size_t base = path.size();
    while (const dirent* entry = readdir(dir)) {
        if (skipped_by_walk(entry->d_name)) continue;
        path.resize(base);
        path.append(entry->d_name);
        if (entry_type(fd, entry) == DT_DIR && !mounts.contains(path))
            stack.push_back({path, self});
        if (is_valid_utf8(path)) {
            batch.add(path);
        } else {
            batch.add(to_valid_utf8(path));
        }
    }
    closedir(dir);
}

}  // namespace

bool skipped_by_walk(const char* name) {
    if (name[0] == '.') return true;  // dot-names, and the "." and ".." entries
    static const char* const skipped[] = {"AppData", "System Volume Information", "node_modules",
                                          "$RECYCLE.BIN"};
    for (const char* skip : skipped)
        if (std::strcmp(name, skip) == 0) return true;
    return false;
}

void run_walker(const std::string& root, FolderWalk& walk, WalkLimits limits) {
    const MountPoints mounts(root);
    std::vector<PendingFolder> stack{{root, nullptr}};
    Batch batch;
    while (!stack.empty()) {
        const PendingFolder folder = std::move(stack.back());
        stack.pop_back();
        list_folder(folder, mounts, stack, batch);
        if (batch.size() < limits.batch) continue;
        std::lock_guard guard(walk.lock);
        if (walk.stop) return;
        batch.move_into(walk.paths);
        if (walk.paths.size() >= limits.cap) break;
    }
    std::lock_guard guard(walk.lock);
    if (walk.stop) return;
    batch.move_into(walk.paths);
    walk.complete = true;
}

void start_walker(const std::string& root, WalkHandle walk) {
    try {
        std::thread([root, walk] { run_walker(root, *walk); }).detach();
    } catch (const std::system_error&) {
        // No thread for the walk: end it as complete and empty rather than leave it listing
        // forever.
        std::lock_guard guard(walk->lock);
        walk->complete = true;
    }
}

}  // namespace sorvane
