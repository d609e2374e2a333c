#pragma once

#include <cstddef>

namespace sorvane::platform {

// Zeroed memory of its own mapping, handed back to the system whole when unmapped, so a dropped
// walk returns its memory at once instead of leaving it to the allocator. Null when there is no
// room.
char* map_memory(std::size_t size);
void unmap_memory(char* bytes, std::size_t size);

// The size of the system's large pages (2 MiB on x86-64).
inline constexpr std::size_t LARGE_PAGE_BYTES = std::size_t{2} << 20;

// Like map_memory, for a multiple of LARGE_PAGE_BYTES: aligned to it and backed by large pages
// where the system allows, every page present. Writing to fresh small pages one at a time costs
// more than the listing that fills them on virtual machines, where each first write to a small
// page traps into the hypervisor; a large page takes one trap for 512 of them. Any part of it
// may be unmapped on its own.
char* map_large_pages(std::size_t size);

}  // namespace sorvane::platform
