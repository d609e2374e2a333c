/*
 * Builds a file URI byte by byte, copying what keeps_as_is accepts and escaping the rest.
 */
#include "file_uri.hpp"

namespace sorvane {
namespace {

bool keeps_as_is(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~' || c == '/';
}

}  // namespace

std::string file_uri(std::string_view absolute_path) {
    constexpr char DIGITS[] = "0123456789ABCDEF";
    std::string uri = "file://";
    uri.reserve(uri.size() + absolute_path.size() * 3);
    for (unsigned char c : absolute_path) {
        if (keeps_as_is(c)) {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            // The high half comes first: a space, 0x20, becomes "%20". The unsigned type keeps
            // both indexes within 0 to 15.
            uri += DIGITS[c >> 4];
            uri += DIGITS[c & 15];
        }
    }
    return uri;
}

}  // namespace sorvane
