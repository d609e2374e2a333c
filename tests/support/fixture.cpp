/*
 * Makes the files, folders and links that tests work on, with chosen times and repeatable
 * contents. A TempDir owns one uniquely named folder; its members resolve relative paths against
 * it and use the free functions, which create missing parent folders. Setup failures throw, while
 * the clean-up in the destructor ignores errors.
 */
#include "fixture.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace sorvane::testing {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "sorvane-test-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so pattern holds the real folder name
    // afterwards.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    // Folders a test made unreadable must be opened up again before they can be removed.
    for (auto it = std::filesystem::recursive_directory_iterator(
             path_, std::filesystem::directory_options::skip_permission_denied, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
        // This runs before the iterator steps into the folder, so its contents can be reached
        // next. Links are left out because chmod would follow them to a target that may lie
        // elsewhere.
        if (it->is_directory(ignored) && !it->is_symlink(ignored)) chmod(it->path().c_str(), 0700);
    }
    chmod(path_.c_str(), 0700);
    std::filesystem::remove_all(path_, ignored);
}

void make_folders(const std::string& path) {
    std::filesystem::create_directories(path);
}

void write_file(const std::string& path, std::string_view content) {
    make_folders(std::filesystem::path(path).parent_path().string());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
}

void set_mtime(const std::string& path, time_t seconds, long nanoseconds) {
    timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
    // For a symbolic link this sets the time of the link itself and leaves its target alone.
    if (utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0)
        throw std::runtime_error("cannot set time of " + path);
}

std::string pseudo_random_bytes(std::size_t length, std::uint32_t seed) {
    std::string bytes(length, '\0');
    for (auto& byte : bytes) {
        // The product wraps at 32 bits. The top byte is taken because the low bits of such a
        // generator repeat after short cycles. Seed 0 becomes 1013904223, whose top byte is 60.
        seed = seed * 1664525u + 1013904223u;
        byte = static_cast<char>(seed >> 24);
    }
    return bytes;
}

std::string TempDir::file(std::string_view relative, std::string_view content) const {
    std::string full = *this / relative;
    write_file(full, content);
    return full;
}

std::string TempDir::folder(std::string_view relative) const {
    std::string full = *this / relative;
    make_folders(full);
    return full;
}

std::string TempDir::link(std::string_view relative, const std::string& target) const {
    std::string full = *this / relative;
    make_folders(std::filesystem::path(full).parent_path().string());
    std::filesystem::create_symlink(target, full);
    return full;
}

}  // namespace sorvane::testing
