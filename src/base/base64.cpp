/*
 * Encodes bytes as text by growing the output once to its final length and then writing through a
 * raw pointer, full groups of three first and the padded remainder last.
 */
#include "base64.hpp"

namespace sorvane {
namespace {

constexpr char ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

}  // namespace

void append_base64(std::string& out, std::span<const unsigned char> bytes) {
    std::size_t start = out.size();
    out.resize(start + base64_length(bytes.size()));
    char* next = out.data() + start;
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        unsigned group = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        *next++ = ALPHABET[(group >> 18) & 63];
        *next++ = ALPHABET[(group >> 12) & 63];
        *next++ = ALPHABET[(group >> 6) & 63];
        *next++ = ALPHABET[group & 63];
    }
    std::size_t rest = bytes.size() - i;
    if (rest == 0) return;
    // Missing bytes count as zero bits: the single byte 0x4D gives the group 0x4D0000, whose top
    // two sextets, 19 and 16, become "TQ" before two padding signs.
    unsigned group = bytes[i] << 16;
    if (rest == 2) group |= bytes[i + 1] << 8;
    *next++ = ALPHABET[(group >> 18) & 63];
    *next++ = ALPHABET[(group >> 12) & 63];
    *next++ = rest == 2 ? ALPHABET[(group >> 6) & 63] : '=';
    *next = '=';
}

}  // namespace sorvane
