/*
 * Remembers which paths the last scan reported, as one set shared by the whole process. Paths go
 * through path_key both when stored and when looked up, before the lock is taken, so the two agree
 * however a path was spelled.
 */
#include "latest_scan.hpp"

namespace sorvane {

std::string path_key(std::string_view path) {
    std::string key;
    key.reserve(path.size());
    if (path.starts_with('/')) key.push_back('/');
    std::size_t at = 0;
    bool first = true;
    while (at < path.size()) {
        std::size_t end = path.find('/', at);
        if (end == std::string_view::npos) end = path.size();
        std::string_view element = path.substr(at, end - at);
        at = end + 1;
        // "a/./b//" becomes "a/b", while the leading dot of "./a" stays. A ".." is kept as it is,
        // since nothing here looks at the disk.
        if (element.empty() || (element == "." && !(first && key.empty()))) continue;
        if (!key.empty() && key.back() != '/') key.push_back('/');
        key.append(element);
        first = false;
    }
    return key;
}

void LatestScan::replace(const std::vector<std::string>& paths) {
    std::unordered_set<std::string> keys;
    keys.reserve(paths.size());
    for (const auto& path : paths) keys.insert(path_key(path));
    std::lock_guard guard(lock_);
    // `keys` takes the old set and outlives the guard, so the old paths are freed after the lock
    // is released.
    paths_.swap(keys);
}

void LatestScan::clear() {
    std::unordered_set<std::string> old;
    std::lock_guard guard(lock_);
    paths_.swap(old);
}

bool LatestScan::contains(std::string_view path) const {
    const std::string key = path_key(path);
    std::lock_guard guard(lock_);
    return paths_.contains(key);
}

void LatestScan::remove(std::string_view path) {
    const std::string key = path_key(path);
    std::lock_guard guard(lock_);
    paths_.erase(key);
}

LatestScan& latest_scan() {
    static LatestScan scan;
    return scan;
}

}  // namespace sorvane
