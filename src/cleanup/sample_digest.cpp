/*
 * Fingerprints a file by its size and three windows instead of its whole content, so equal digests
 * suggest equal files without proving it.
 */
#include "sample_digest.hpp"

#include "platform/read_only_file.hpp"
#include "siphash.hpp"

namespace sorvane {

std::optional<std::uint64_t> sample_digest(const std::string& path, std::uint64_t size,
                                           SampleBuffer& buffer) {
    // A smaller size would make the unsigned subtractions for the offsets wrap around.
    if (size < SAMPLE_LEN) return std::nullopt;
    platform::ReadOnlyFile file(path);
    if (!file.is_regular()) return std::nullopt;

    SipHasher13 hasher(/*key0=*/0, /*key1=*/0);
    unsigned char size_bytes[8];
    for (int i = 0; i < 8; ++i) size_bytes[i] = static_cast<unsigned char>(size >> (8 * i));
    hasher.update(size_bytes);

    // For a size of 262144 the windows start at 0, 122880 and 245760.
    const std::uint64_t offsets[3] = {0, size / 2 - SAMPLE_LEN / 2, size - SAMPLE_LEN};
    for (std::uint64_t offset : offsets) {
        if (!file.read_exact_at(buffer, offset)) return std::nullopt;
        hasher.update(buffer);
    }
    return hasher.finish();
}

}  // namespace sorvane
