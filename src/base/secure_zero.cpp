#include "secure_zero.hpp"

#include <string.h>

namespace sorvane {

void secure_zero(void* data, std::size_t size) {
    if (size > 0) explicit_bzero(data, size);
}

void secure_wipe(std::string& text) {
    // data() points at the whole buffer, inline or heap, whose usable size is capacity() + 1.
    secure_zero(text.data(), text.capacity() + 1);
    text.clear();
}

void secure_wipe(std::vector<std::string>& texts) {
    for (auto& text : texts) secure_wipe(text);
    texts.clear();
}

}  // namespace sorvane
