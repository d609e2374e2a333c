#pragma once

#include <cstddef>

namespace sorvane::platform {

// Zeroed memory of its own mapping, handed back to the system whole when unmapped, so a dropped
// walk returns its memory at once instead of leaving it to the allocator. Null when there is no
// room.
char* map_memory(std::size_t size);
void unmap_memory(char* bytes, std::size_t size);

}  // namespace sorvane::platform
