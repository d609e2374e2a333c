#include "mapped_memory.hpp"

#include <sys/mman.h>

#include <cerrno>
#include <cstdint>

namespace sorvane::platform {

char* map_memory(std::size_t size) {
    void* bytes = mmap(nullptr, size, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    return bytes == MAP_FAILED ? nullptr : static_cast<char*>(bytes);
}

void unmap_memory(char* bytes, std::size_t size) {
    munmap(bytes, size);
}

char* map_large_pages(std::size_t size) {
    // Mapped with room to spare, then trimmed to an aligned start: mmap only promises small-page
    // alignment.
    const std::size_t padded = size + LARGE_PAGE_BYTES;
    void* mapped =
        mmap(nullptr, padded, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return nullptr;
    auto* start = static_cast<char*>(mapped);
    const auto address = reinterpret_cast<std::uintptr_t>(start);
    const std::size_t lead = (LARGE_PAGE_BYTES - address % LARGE_PAGE_BYTES) % LARGE_PAGE_BYTES;
    if (lead > 0) munmap(start, lead);
    munmap(start + lead + size, LARGE_PAGE_BYTES - lead);
    char* bytes = start + lead;
    madvise(bytes, size, MADV_HUGEPAGE);  // a hint: without large pages it is ordinary memory
    // Present from the start, as map_memory's are. MADV_POPULATE_WRITE came with Linux 5.14;
    // before it, one write per small page does the same.
    if (madvise(bytes, size, MADV_POPULATE_WRITE) != 0) {
        if (errno != EINVAL) {  // no memory for them
            munmap(bytes, size);
            return nullptr;
        }
        constexpr std::size_t SMALL_PAGE = 4096;
        for (std::size_t at = 0; at < size; at += SMALL_PAGE)
            static_cast<volatile char*>(bytes)[at] = 0;
    }
    return bytes;
}

}  // namespace sorvane::platform
