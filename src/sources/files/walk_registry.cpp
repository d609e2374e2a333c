#include "walk_registry.hpp"

#include <map>

#include "walker.hpp"

namespace sorvane {
namespace {

struct WalkRegistry {
    std::mutex lock;
    std::map<std::string, WalkHandle> walks;
};

WalkRegistry& registry() {
    // Never destroyed: detached walkers and late searches may outlive static destruction.
    static auto* shared = new WalkRegistry();
    return *shared;
}

}  // namespace

std::string walk_key(std::string_view folder) {
    std::string key;
    if (!folder.empty() && folder.front() == '/') key.push_back('/');
    std::size_t start = 0;
    while (start <= folder.size()) {
        std::size_t end = folder.find('/', start);
        if (end == std::string_view::npos) end = folder.size();
        if (end > start) {
            if (!key.empty() && key.back() != '/') key.push_back('/');
            key.append(folder.substr(start, end - start));
        }
        start = end + 1;
    }
    return key;
}

WalkHandle walk_for(const std::string& folder) {
    WalkRegistry& reg = registry();
    std::lock_guard guard(reg.lock);
    auto [entry, inserted] = reg.walks.try_emplace(walk_key(folder));
    if (inserted) {
        entry->second = std::make_shared<FolderWalk>();
        start_walker(folder, entry->second);
    }
    return entry->second;
}

std::pair<std::size_t, bool> walk_progress(std::string_view folder) {
    WalkRegistry& reg = registry();
    std::lock_guard guard(reg.lock);
    auto found = reg.walks.find(walk_key(folder));
    if (found == reg.walks.end()) return {0, false};
    std::lock_guard walk_guard(found->second->lock);
    return {found->second->paths.size(), found->second->complete};
}

void forget_walks() {
    WalkRegistry& reg = registry();
    std::lock_guard guard(reg.lock);
    for (auto& [key, walk] : reg.walks) {
        std::lock_guard walk_guard(walk->lock);
        walk->stop = true;
        walk->paths.clear();
    }
    reg.walks.clear();
}

}  // namespace sorvane
