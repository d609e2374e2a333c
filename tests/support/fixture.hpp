#pragma once

#include <sys/types.h>
#include <cstdint>
#include <string>
#include <string_view>

namespace sorvane::testing {

// A fresh temporary folder, removed with everything in it when the fixture goes.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(std::string_view relative) const {
        return path_ + "/" + std::string(relative);
    }

    // Creates the file (and its folders) with `content`; returns its full path.
    std::string file(std::string_view relative, std::string_view content = "x") const;
    std::string folder(std::string_view relative) const;
    std::string link(std::string_view relative, const std::string& target) const;

  private:
    std::string path_;
};

void make_folders(const std::string& path);
void write_file(const std::string& path, std::string_view content);
void set_mtime(const std::string& path, time_t seconds, long nanoseconds);

// The same bytes for the same seed, every run: file contents that do not compress or repeat.
std::string pseudo_random_bytes(std::size_t length, std::uint32_t seed);

}  // namespace sorvane::testing
