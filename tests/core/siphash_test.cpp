/*
 * Checks SipHash-2-4, SipHash-1-3 and the file sample digest built on the latter against known
 * outputs. The vector tests hash a message twice, in one update and in uneven pieces, and compare
 * both with the same table entry, so a mistake in carrying bytes between updates shows apart from
 * a mistake in the rounds. The digest test builds by hand the bytes the digest should cover, the
 * size and then three windows, and has a Python interpreter hash them independently. Where that
 * interpreter cannot be used the test skips.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "cleanup/sample_digest.hpp"
#include "cleanup/siphash.hpp"
#include "support/fixture.hpp"

namespace sorvane {
namespace {

using testing::pseudo_random_bytes;

// Byte i holds the value i, the message pattern both vector tables are computed over. The cast
// would wrap at 256, but the longest message built here has 64 bytes.
std::vector<unsigned char> counting_bytes(std::size_t length) {
    std::vector<unsigned char> bytes(length);
    for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<unsigned char>(i);
    return bytes;
}

// The hasher is a by-value parameter, so update and finish change this function's own object and
// not one the caller goes on using.
template <class Hasher>
std::uint64_t hash_whole(Hasher hasher, const std::vector<unsigned char>& bytes) {
    hasher.update(bytes);
    return hasher.finish();
}

// Fed in uneven pieces, so partly filled words carry across calls.
template <class Hasher>
std::uint64_t hash_in_pieces(Hasher hasher, const std::vector<unsigned char>& bytes) {
    std::size_t at = 0;
    // Piece sizes run from 1 to 11 and then start again, since 11 % 11 + 1 is 1. A 16-byte message
    // goes in as 1, 2, 3, 4, 5 and a last piece of 1. An empty message skips the loop, so finish
    // runs without an update before it.
    for (std::size_t piece = 1; at < bytes.size(); piece = piece % 11 + 1) {
        // Clips the last piece to what is left, because subspan with a count past the end is
        // undefined.
        const std::size_t take = std::min(piece, bytes.size() - at);
        hasher.update(std::span(bytes).subspan(at, take));
        at += take;
    }
    return hasher.finish();
}

// The reference implementation's SipHash-2-4 vectors: key 00..0f, messages 00..(n-1).
const std::uint64_t SIPHASH24_VECTORS[64] = {
    0x726fdb47dd0e0e31, 0x74f839c593dc67fd, 0x0d6c8009d9a94f5a, 0x85676696d7fb7e2d,
    0xcf2794e0277187b7, 0x18765564cd99a68d, 0xcbc9466e58fee3ce, 0xab0200f58b01d137,
    0x93f5f5799a932462, 0x9e0082df0ba9e4b0, 0x7a5dbbc594ddb9f3, 0xf4b32f46226bada7,
    0x751e8fbc860ee5fb, 0x14ea5627c0843d90, 0xf723ca908e7af2ee, 0xa129ca6149be45e5,
    0x3f2acc7f57c29bdb, 0x699ae9f52cbe4794, 0x4bc1b3f0968dd39c, 0xbb6dc91da77961bd,
    0xbed65cf21aa2ee98, 0xd0f2cbb02e3b67c7, 0x93536795e3a33e88, 0xa80c038ccd5ccec8,
    0xb8ad50c6f649af94, 0xbce192de8a85b8ea, 0x17d835b85bbb15f3, 0x2f2e6163076bcfad,
    0xde4daaaca71dc9a5, 0xa6a2506687956571, 0xad87a3535c49ef28, 0x32d892fad841c342,
    0x7127512f72f27cce, 0xa7f32346f95978e3, 0x12e0b01abb051238, 0x15e034d40fa197ae,
    0x314dffbe0815a3b4, 0x027990f029623981, 0xcadcd4e59ef40c4d, 0x9abfd8766a33735c,
    0x0e3ea96b5304a7d0, 0xad0c42d6fc585992, 0x187306c89bc215a9, 0xd4a60abcf3792b95,
    0xf935451de4f21df2, 0xa9538f0419755787, 0xdb9acddff56ca510, 0xd06c98cd5c0975eb,
    0xe612a3cb9ecba951, 0xc766e62cfcadaf96, 0xee64435a9752fe72, 0xa192d576b245165a,
    0x0a8787bf8ecb74b2, 0x81b3e73d20b49b6f, 0x7fa8220ba3b2ecea, 0x245731c13ca42499,
    0xb78dbfaf3a8d83bd, 0xea1ad565322a1a0b, 0x60e61c23a3795013, 0x6606d7e446282b93,
    0x6ca4ecb15c5f91e1, 0x9f626da15c9625f3, 0xe51b38608ef25f57, 0x958a324ceb064572,
};

TEST(SipHash, ReferenceVectorsOfSipHash24) {
    // The key bytes 00..0f as two little-endian words: key0 takes bytes 0 to 7, with byte 00
    // lowest.
    const std::uint64_t key0 = 0x0706050403020100, key1 = 0x0f0e0d0c0b0a0908;
    // SipHash reads 8-byte words, so lengths 0 to 63 meet each leftover size from 0 to 7 eight
    // times.
    for (std::size_t length = 0; length < 64; ++length) {
        const auto message = counting_bytes(length);
        EXPECT_EQ(hash_whole(SipHasher24(key0, key1), message), SIPHASH24_VECTORS[length])
            << length;
        EXPECT_EQ(hash_in_pieces(SipHasher24(key0, key1), message), SIPHASH24_VECTORS[length])
            << length;
    }
}

// SipHash-1-3 with both keys zero, messages 00..(n-1): the reference implementation's output as
// published with OCaml's runtime tests, and equal to CPython's bytes hash under PYTHONHASHSEED=0
// (whose hash is SipHash-1-3 with a zero key; it answers 0 for the empty message by rule).
struct Vector13 {
    std::size_t length;
    std::uint64_t digest;
};
// The lengths sit close around word boundaries, such as 7, 8, 9 and 15, 16, 17, where a mistake in
// the tail handling would show.
const Vector13 SIPHASH13_ZERO_KEY_VECTORS[] = {
    {0, 0xd1fba762150c532c},  {1, 0x68a914128e01e473},  {2, 0x010bac45c41e3669},
    {3, 0x4d4c9a4a8ef6e0ad},  {7, 0x2f098ab0c751325a},  {8, 0xead411e67ebe2eea},
    {9, 0x75927f9d95124362},  {15, 0xf30eb725bb91c9ea}, {16, 0x8972188433a5c5b7},
    {17, 0x4883c49a2c009c1d}, {31, 0x169739443111d49b}, {32, 0x31ef8061c910629b},
    {63, 0x385d3e39e5f37359}, {64, 0x75e05fd5bbc870c6},
};

TEST(SipHash, PublishedVectorsOfSipHash13WithZeroKeys) {
    for (const auto& vector : SIPHASH13_ZERO_KEY_VECTORS) {
        const auto message = counting_bytes(vector.length);
        EXPECT_EQ(hash_whole(SipHasher13(0, 0), message), vector.digest) << vector.length;
        EXPECT_EQ(hash_in_pieces(SipHasher13(0, 0), message), vector.digest) << vector.length;
    }
}

// CPython as packaged by Debian hashes bytes with SipHash-1-3; with PYTHONHASHSEED=0 its key is
// zero. Nothing when that interpreter is not there.
std::optional<std::uint64_t> python_siphash13(const std::string& file) {
    const char* python = "/usr/bin/python3";
    if (access(python, X_OK) != 0) return std::nullopt;
    // The assert makes the interpreter fail when its bytes hash is another algorithm, and the exit
    // status check below turns that into nothing. Python's hash is signed, so the modulo maps it
    // to the unsigned 64-bit value: -2 becomes 2**64 - 2.
    const std::string command = std::string("PYTHONHASHSEED=0 ") + python +
                                " -c 'import sys; assert sys.hash_info.algorithm == \"siphash13\"; "
                                "print(hash(open(sys.argv[1], \"rb\").read()) % 2**64)' '" +
                                file + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return std::nullopt;
    unsigned long long value = 0;
    const int read = fscanf(pipe, "%llu", &value);
    // pclose stands first in the condition so that the pipe is closed and the child waited for
    // even when no number was read.
    if (pclose(pipe) != 0 || read != 1) return std::nullopt;
    return value;
}

TEST(SampleDigest, EqualsPythonsSipHash13OfSizeAndThreeWindows) {
    testing::TempDir dir;
    // 49152 is three times 16384, so its windows start at 0, 16384 and 32768 and cover the file
    // without overlap. 262144 and 262145 share the middle start 122880, because size / 2 drops the
    // remainder, but their last windows start one byte apart.
    for (std::size_t size : {49152u, 262144u, 262145u, 1000003u}) {
        const std::string content = pseudo_random_bytes(size, static_cast<std::uint32_t>(size));
        const std::string path = dir.file("f" + std::to_string(size), content);
        std::string fed;
        // The size goes in front as eight bytes, lowest first: 49152 is 0xC000 and gives 00 C0 and
        // six zero bytes.
        for (int i = 0; i < 8; ++i) fed.push_back(static_cast<char>(size >> (8 * i)));
        fed += content.substr(0, 16384);
        fed += content.substr(size / 2 - 8192, 16384);
        fed += content.substr(size - 16384, 16384);
        const std::string fed_path = dir.file("fed" + std::to_string(size), fed);

        auto expected = python_siphash13(fed_path);
        if (!expected) GTEST_SKIP() << "Debian's /usr/bin/python3 is needed as the reference";
        SampleBuffer buffer;
        EXPECT_EQ(sample_digest(path, size, buffer), expected) << size;
        // Hashing the hand-built bytes in process tells two failures apart: if this passes and the
        // check before it fails, the hash is right and the sampling of the file is not.
        EXPECT_EQ(hash_whole(SipHasher13(0, 0), std::vector<unsigned char>(fed.begin(), fed.end())),
                  *expected);
    }
}

TEST(SampleDigest, FailsOnShortReadsLinksAndMissingFiles) {
    testing::TempDir dir;
    const std::string path = dir.file("f", std::string(300000, 'a'));
    SampleBuffer buffer;
    EXPECT_TRUE(sample_digest(path, 300000, buffer));
    EXPECT_FALSE(sample_digest(path, 300001, buffer));  // shrank since it was listed
    // The same file with the same size succeeded above, so the link itself is what makes this call
    // fail.
    EXPECT_FALSE(sample_digest(dir.link("l", path), 300000, buffer));
    EXPECT_FALSE(sample_digest(dir / "missing", 300000, buffer));
}

}  // namespace
}  // namespace sorvane
