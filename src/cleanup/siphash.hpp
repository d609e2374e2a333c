/*
 * Computes a 64-bit keyed hash over bytes that may arrive in pieces of any length. `update` mixes
 * whole 8-byte words into the four state words and keeps up to 7 leftover bytes for the next call;
 * `finish` mixes in those and the length, then folds the state into the result. How the input is
 * split does not change the hash.
 */
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace sorvane {

// SipHash with C compression and D finalisation rounds, fed in pieces. The clean-up sample digest
// uses SipHash-1-3 with both keys zero: a fast fingerprint, not a secret.
template <int C, int D>
class SipHasher {
  public:
    SipHasher(std::uint64_t key0, std::uint64_t key1)
        : v0_(key0 ^ 0x736f6d6570736575ULL),
          v1_(key1 ^ 0x646f72616e646f6dULL),
          v2_(key0 ^ 0x6c7967656e657261ULL),
          v3_(key1 ^ 0x7465646279746573ULL) {}

    void update(std::span<const unsigned char> bytes) {
        const unsigned char* at = bytes.data();
        std::size_t left = bytes.size();
        length_ += left;
        // Fill a partly filled word from an earlier piece first.
        while (pending_bytes_ != 0 && left != 0) {
            take_byte(*at++);
            --left;
        }
        // Here either no bytes are pending or none are left, so words can be read straight from
        // the input. Pieces of 5 and 12 bytes: 3 bytes complete the first word, 8 form the second,
        // 1 stays pending.
        for (; left >= 8; at += 8, left -= 8) compress(load_le64(at));
        while (left != 0) {
            take_byte(*at++);
            --left;
        }
    }

    // Call once, after the last `update`: it changes the state and does not reset it.
    std::uint64_t finish() {
        // At most 7 bytes are pending, so the top byte is free for the length modulo 256; 300
        // bytes store 44.
        compress(pending_ | (static_cast<std::uint64_t>(length_ & 0xff) << 56));
        v2_ ^= 0xff;
        for (int i = 0; i < D; ++i) round();
        return v0_ ^ v1_ ^ v2_ ^ v3_;
    }

  private:
    // `b` must be 1 to 63, as a shift by 64 is undefined.
    static std::uint64_t rotl(std::uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }

    static std::uint64_t load_le64(const unsigned char* p) {
        std::uint64_t word = 0;
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(&word, p, 8);
        } else {
            for (int i = 7; i >= 0; --i) word = (word << 8) | p[i];
        }
        return word;
    }

    void round() {
        v0_ += v1_;
        v1_ = rotl(v1_, 13);
        v1_ ^= v0_;
        v0_ = rotl(v0_, 32);
        v2_ += v3_;
        v3_ = rotl(v3_, 16);
        v3_ ^= v2_;
        v0_ += v3_;
        v3_ = rotl(v3_, 21);
        v3_ ^= v0_;
        v2_ += v1_;
        v1_ = rotl(v1_, 17);
        v1_ ^= v2_;
        v2_ = rotl(v2_, 32);
    }

    void compress(std::uint64_t word) {
        v3_ ^= word;
        for (int i = 0; i < C; ++i) round();
        v0_ ^= word;
    }

    void take_byte(unsigned char byte) {
        // The first byte lands lowest, matching `load_le64`.
        pending_ |= static_cast<std::uint64_t>(byte) << (8 * pending_bytes_);
        if (++pending_bytes_ == 8) {
            compress(pending_);
            pending_ = 0;
            pending_bytes_ = 0;
        }
    }

    std::uint64_t v0_, v1_, v2_, v3_;
    std::uint64_t pending_ = 0;
    int pending_bytes_ = 0;
    std::uint64_t length_ = 0;
};

using SipHasher13 = SipHasher<1, 3>;
using SipHasher24 = SipHasher<2, 4>;

}  // namespace sorvane
