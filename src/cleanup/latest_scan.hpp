#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace sorvane {

// The paths that the last finished scan reported: only these may be moved to the Trash. Paths are
// compared element by element, so "/a//b/" and "/a/b" name the same file. Each call takes the lock
// for that one operation only.
class LatestScan {
  public:
    void replace(const std::vector<std::string>& paths);
    void clear();
    bool contains(std::string_view path) const;
    void remove(std::string_view path);

  private:
    mutable std::mutex lock_;
    std::unordered_set<std::string> paths_;
};

LatestScan& latest_scan();

// The form in which two paths that name the same elements are equal: repeated and trailing
// separators, and "." elements after the first, are dropped.
std::string path_key(std::string_view path);

}  // namespace sorvane
