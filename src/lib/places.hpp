#pragma once

#include <vector>

#include "base/command.hpp"
#include "place.hpp"
#include "platform/mounts.hpp"

namespace sorvane {

// The command `places`: home, its cloud folders, then the mounted volumes, with their figures.
Result<Job> prepare_places(Json& args);

// Home and cloud folders under HOME (when set), then the drives of `mounts`, without figures.
std::vector<Place> list_places(const std::vector<platform::MountEntry>& mounts);

// One place per mounted fixed or removable volume whose root can be read, the root first; boot,
// snap and runtime mounts left out.
std::vector<Place> drive_places(const std::vector<platform::MountEntry>& mounts);

}  // namespace sorvane
