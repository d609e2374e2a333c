#include "walk_registry.hpp"

#include <map>
#include <optional>
#include <utility>

#include "platform/file_info.hpp"
#include "walker.hpp"

namespace sorvane {
namespace {

using FolderIdentity = std::pair<dev_t, ino_t>;

// Walks by spelling, and the same walks by the folder they list, so that no way of writing a
// folder ("/usr/bin/..", a link to it) starts a second walk of it.
struct WalkRegistry {
    std::mutex lock;
    std::map<std::string, WalkHandle> walks;
    std::map<FolderIdentity, WalkHandle> by_folder;
};

std::optional<FolderIdentity> identity_of(const std::string& folder) {
    auto state = platform::look_at(folder);
    if (!state || state->kind != platform::FileState::Kind::Folder) return std::nullopt;
    return FolderIdentity{state->device, state->inode};
}

WalkRegistry& registry() {
    // Never destroyed: detached walkers and late searches may outlive static destruction.
    static auto* shared = new WalkRegistry();
    return *shared;
}

bool was_dropped(FolderWalk& walk) {
    std::lock_guard guard(walk.lock);
    return walk.dropped;
}

}  // namespace

std::string walk_key(std::string_view folder) {
    std::string key;
    if (!folder.empty() && folder.front() == '/') key.push_back('/');
    std::size_t start = 0;
    while (start <= folder.size()) {
        std::size_t end = folder.find('/', start);
        if (end == std::string_view::npos) end = folder.size();
        const auto component = folder.substr(start, end - start);
        if (!component.empty() && component != ".") {
            if (!key.empty() && key.back() != '/') key.push_back('/');
            key.append(component);
        }
        start = end + 1;
    }
    if (key.empty() && !folder.empty()) key.push_back('.');
    return key;
}

WalkHandle walk_for(const std::string& folder) {
    const std::string key = walk_key(folder);
    // Looked at before the lock: a stalled file system must not hold up every other walk.
    const auto identity = identity_of(folder);
    WalkRegistry& reg = registry();
    std::lock_guard guard(reg.lock);
    // A walk that dropped part of its tree is replaced: this search starts it again.
    if (auto found = reg.walks.find(key); found != reg.walks.end()) {
        if (!was_dropped(*found->second)) return found->second;
    } else if (identity) {
        if (auto same = reg.by_folder.find(*identity);
            same != reg.by_folder.end() && !was_dropped(*same->second)) {
            reg.walks.emplace(key, same->second);
            return same->second;
        }
    }
    auto walk = std::make_shared<FolderWalk>();
    reg.walks.insert_or_assign(key, walk);
    if (identity) reg.by_folder.insert_or_assign(*identity, walk);
    // The walk lists paths under the spelling without "." elements and doubled separators.
    start_walker(key, walk);
    return walk;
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
        std::lock_guard walk_guard(walk->lock);  // a walk under several spellings: same effect
        walk->stop = true;
        walk->paths.clear();
    }
    reg.walks.clear();
    reg.by_folder.clear();
}

}  // namespace sorvane
