#pragma once

#include <chrono>
#include <functional>
#include <string_view>
#include <vector>

#include "place.hpp"
#include "platform/volumes.hpp"

namespace sorvane {

using VolumeLister = std::function<std::vector<platform::Volume>()>;

inline constexpr std::chrono::milliseconds VOLUME_INFO_DEADLINE{400};

// Fills total, free and fs of each place from the volume list, read on its own thread and waited
// for until the deadline; past it the places stay as they are and the late list is thrown away.
void fill_volume_info(std::vector<Place>& places, const VolumeLister& list = platform::read_volumes,
                      std::chrono::milliseconds deadline = VOLUME_INFO_DEADLINE);

// The volume a path lies on: the longest mount point that is a prefix of the path, component by
// component; of two equally long ones the later wins. Null when none is.
const platform::Volume* volume_of(std::string_view path,
                                  const std::vector<platform::Volume>& volumes);

// Whether `prefix` names `path` or a folder above it, compared component by component.
bool is_path_prefix(std::string_view prefix, std::string_view path);

}  // namespace sorvane
