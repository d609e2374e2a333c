#pragma once

#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "support/environment.hpp"
#include "support/fixture.hpp"

namespace sorvane::testing {

// Points HOME and XDG_DATA_HOME at a fixture for the test's life, so neither Sorvane nor the peers
// it is checked against (gio, trash-cli) ever see the real user's Trash.
class TrashHome {
  public:
    TrashHome() : home_(dir_ / "home"), data_(dir_ / "data") {
        make_folders(home_);
        environment_.set("HOME", home_);
        environment_.set("XDG_DATA_HOME", data_);
    }

    const TempDir& dir() const { return dir_; }
    std::string trash() const { return data_ + "/Trash"; }
    // "HOME=... XDG_DATA_HOME=..." for a host process.
    std::vector<std::string> environment() const {
        return {"HOME=" + home_, "XDG_DATA_HOME=" + data_};
    }

  private:
    TempDir dir_;
    std::string home_, data_;
    ScopedEnvironment environment_;
};

struct CommandOutput {
    int status = -1;
    std::string out;
};

// Runs a shell command line (every path in it is a fixture path without quotes) and returns its
// standard output and exit status.
inline CommandOutput run_command(const std::string& line) {
    CommandOutput result;
    FILE* pipe = popen(line.c_str(), "r");
    if (pipe == nullptr) return result;
    std::array<char, 4096> buffer{};
    std::size_t got;
    while ((got = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        result.out.append(buffer.data(), got);
    const int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// Single quotes for the shell.
inline std::string quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

// Writes `content` to `path` and returns the path.
inline std::string file_at(const std::string& path, std::string_view content = "x") {
    write_file(path, content);
    return path;
}

inline std::string read_whole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A hand-made trash item: the info file, and the item itself unless `content` is empty.
inline void put_trash_item(const std::string& trash, const std::string& stem,
                           const std::string& info, std::optional<std::string> content = "x") {
    write_file(trash + "/info/" + stem + ".trashinfo", info);
    if (content) write_file(trash + "/files/" + stem, *content);
    make_folders(trash + "/files");
}

inline std::string info_text(const std::string& path_value, const std::string& date) {
    return "[Trash Info]\nPath=" + path_value + "\nDeletionDate=" + date + "\n";
}

// Replaces the DeletionDate of an info file a peer wrote, keeping everything else it wrote.
inline void set_deletion_date(const std::string& info_path, const std::string& date) {
    std::string text = read_whole(info_path);
    const auto at = text.find("DeletionDate=");
    const auto end = text.find('\n', at);
    text.replace(at, end - at, "DeletionDate=" + date);
    write_file(info_path, text);
}

inline bool exists_no_follow(const std::string& path) {
    std::error_code ignored;
    return std::filesystem::exists(std::filesystem::symlink_status(path, ignored));
}

// A second file system mounted inside a fixture, in a mount namespace of this process alone, so
// nothing else on the machine sees it. An ext4 loop image where loop devices work (gio trashes
// there), else a tmpfs. Empty reason when mounted.
class SecondVolume {
  public:
    explicit SecondVolume(const TempDir& dir) : path_(dir / "volume") {
        make_folders(path_);
        if (unshare(CLONE_NEWNS) != 0) {
            reason_ = std::string("cannot make a private mount namespace: ") + std::strerror(errno);
            return;
        }
        if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            reason_ = std::string("cannot make mounts private: ") + std::strerror(errno);
            return;
        }
        const std::string image = dir / "volume.img";
        const auto loop = run_command("truncate -s 32M " + image + " && mkfs.ext4 -q " + image +
                                      " && mount -o loop " + image + " " + path_ + " 2>&1");
        if (loop.status == 0) {
            ext4_ = true;
        } else if (mount("tmpfs", path_.c_str(), "tmpfs", 0, "size=16m") != 0) {
            reason_ = std::string("mounting is not allowed here: ") + std::strerror(errno);
            return;
        }
        mounted_ = true;
    }
    ~SecondVolume() {
        if (mounted_) umount2(path_.c_str(), MNT_DETACH);
    }

    const std::string& path() const { return path_; }
    const std::string& skip_reason() const { return reason_; }
    bool ext4() const { return ext4_; }

  private:
    std::string path_;
    std::string reason_;
    bool mounted_ = false;
    bool ext4_ = false;
};

}  // namespace sorvane::testing
