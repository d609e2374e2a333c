/*
 * Compares two open files chunk by chunk. `a` sets the pace with however many bytes a read
 * returns, and `b` must then deliver exactly that many; a failed read on either side counts as a
 * difference.
 */
#include "same_content.hpp"

#include <cstring>
#include <memory>
#include <span>

namespace sorvane {

bool same_content(platform::ReadOnlyFile& a, platform::ReadOnlyFile& b) {
    if (!a.is_open() || !b.is_open()) return false;
    // Both buffers in one allocation, made once per pair.
    auto buffers = std::make_unique<unsigned char[]>(2 * COMPARE_CHUNK);
    const std::span<unsigned char> from_a(buffers.get(), COMPARE_CHUNK);
    const std::span<unsigned char> from_b(buffers.get() + COMPARE_CHUNK, COMPARE_CHUNK);
    for (;;) {
        auto got = a.read_some(from_a);
        if (!got) return false;
        if (*got == 0) return true;
        if (!b.read_exact(from_b.first(*got))) return false;
        if (std::memcmp(from_a.data(), from_b.data(), *got) != 0) return false;
    }
}

}  // namespace sorvane
