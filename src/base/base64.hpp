#pragma once

#include <cstddef>
#include <span>
#include <string>

namespace sorvane {

// Length of the RFC 4648 encoding (standard alphabet, "=" padding) of `size` bytes.
constexpr std::size_t base64_length(std::size_t size) {
    return (size + 2) / 3 * 4;
}

// Appends the RFC 4648 encoding of `bytes`, standard alphabet with "=" padding. The caller
// reserves room first when the text must not be copied while it grows.
void append_base64(std::string& out, std::span<const unsigned char> bytes);

}  // namespace sorvane
