#include "mapped_memory.hpp"

#include <sys/mman.h>

namespace sorvane::platform {

char* map_memory(std::size_t size) {
    void* bytes = mmap(nullptr, size, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    return bytes == MAP_FAILED ? nullptr : static_cast<char*>(bytes);
}

void unmap_memory(char* bytes, std::size_t size) {
    munmap(bytes, size);
}

}  // namespace sorvane::platform
