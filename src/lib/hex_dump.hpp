#pragma once

#include <span>
#include <string>

namespace sorvane {

// One line per row of up to 16 bytes: the row's offset as 6 lower-case hex digits, two spaces,
// the bytes in hex separated by spaces and padded to 48 characters, two spaces, the bytes as
// characters (32 to 126 as themselves, others as "."), a line feed.
std::string hex_dump(std::span<const unsigned char> bytes);

}  // namespace sorvane
