/*
 * Formats bytes as fixed-width text rows, cutting the input into pieces of `ROW` bytes. Empty
 * input gives an empty string.
 */
#include "hex_dump.hpp"

#include <algorithm>

namespace sorvane {
namespace {

constexpr std::size_t ROW = 16;
constexpr std::size_t HEX_COLUMN = 48;
constexpr char DIGITS[] = "0123456789abcdef";

// At least 6 digits, more only for offsets past 0xffffff.
void append_offset(std::string& out, std::size_t offset) {
    // Offset 0x1000000 needs a seventh digit. The limit of 16 keeps the shift below 64 bits.
    int digits = 6;
    while (digits < 16 && (offset >> (4 * digits)) != 0) ++digits;
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
        out += DIGITS[(offset >> shift) & 15];
}

void append_row(std::string& out, std::size_t offset, std::span<const unsigned char> row) {
    append_offset(out, offset);
    out += "  ";
    std::size_t hex_start = out.size();
    for (std::size_t i = 0; i < row.size(); ++i) {
        if (i > 0) out += ' ';
        out += DIGITS[row[i] >> 4];
        out += DIGITS[row[i] & 15];
    }
    // A full row takes 47 characters and gets one space; 3 bytes take 8 and get 40, so the text
    // column stays aligned.
    out.append(HEX_COLUMN - (out.size() - hex_start), ' ');
    out += "  ";
    for (unsigned char byte : row)
        out += (byte >= 32 && byte <= 126) ? static_cast<char>(byte) : '.';
    out += '\n';
}

}  // namespace

std::string hex_dump(std::span<const unsigned char> bytes) {
    std::string out;
    // Rows are rounded up: 20 bytes reserve 2 rows of 75 characters.
    out.reserve((bytes.size() + ROW - 1) / ROW * (6 + 2 + HEX_COLUMN + 2 + ROW + 1));
    for (std::size_t offset = 0; offset < bytes.size(); offset += ROW)
        append_row(out, offset, bytes.subspan(offset, std::min(ROW, bytes.size() - offset)));
    return out;
}

}  // namespace sorvane
