/*
 * Searches bytes for a lower-case ASCII needle, ignoring letter case. The constructor prepares the
 * needle's first and last bytes; `find` uses them to pick candidate positions, which `matches_at`
 * confirms in full. Without SSE2 the plain loop does all the work.
 */
#include "ascii_finder.hpp"

#include "base/unicode.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace sorvane {
namespace {

// A letter compares with bit 0x20 forced on, which matches both of its cases and nothing else.
unsigned char fold_bit(char c) {
    // 'K' is 0x4B and becomes 0x6B, 'k'. Other bytes must match exactly: folding would make '['
    // (0x5B) equal '{' (0x7B).
    return (c >= 'a' && c <= 'z') ? 0x20 : 0x00;
}

}  // namespace

AsciiFinder::AsciiFinder(std::string_view needle) : needle_(needle) {
    if (needle_.empty()) return;
    first_ = static_cast<unsigned char>(needle_.front());
    first_or_ = fold_bit(needle_.front());
    last_ = static_cast<unsigned char>(needle_.back());
    last_or_ = fold_bit(needle_.back());
}

bool AsciiFinder::matches_at(const char* at) const {
    for (std::size_t k = 0; k < needle_.size(); ++k)
        if (ascii_lower(at[k]) != needle_[k]) return false;
    return true;
}

std::size_t AsciiFinder::find(const char* data, std::size_t size, std::size_t from) const {
    const std::size_t m = needle_.size();
    if (m == 0) return from <= size ? from : npos;
    if (size < m) return npos;
    std::size_t i = from;
#if defined(__SSE2__)
    const __m128i first_or = _mm_set1_epi8(static_cast<char>(first_or_));
    const __m128i first = _mm_set1_epi8(static_cast<char>(first_));
    const __m128i last_or = _mm_set1_epi8(static_cast<char>(last_or_));
    const __m128i last = _mm_set1_epi8(static_cast<char>(last_));
    // The second load ends at i + m - 1 + 16, so this bound keeps it inside the data: 5 needle
    // bytes need at least 20.
    while (i + m - 1 + 16 <= size) {
        const __m128i head = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        const __m128i tail = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i + m - 1));
        const __m128i both = _mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(head, first_or), first),
                                           _mm_cmpeq_epi8(_mm_or_si128(tail, last_or), last));
        // Bit k is set when both end bytes fit a match starting at i + k.
        auto mask = static_cast<unsigned>(_mm_movemask_epi8(both));
        while (mask != 0) {
            const std::size_t at = i + static_cast<std::size_t>(__builtin_ctz(mask));
            if (matches_at(data + at)) return at;
            // Clears the lowest set bit; candidates are tried from left to right, so the first
            // match wins.
            mask &= mask - 1;
        }
        i += 16;
    }
#endif
    // Covers the starts left over: with 25 bytes and a needle of 5, the block takes 0 to 15 and
    // this loop 16 to 20.
    for (; i + m <= size; ++i)
        if (matches_at(data + i)) return i;
    return npos;
}

}  // namespace sorvane
