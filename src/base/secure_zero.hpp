#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace sorvane {

// Overwrites memory with zeros in a way the optimiser may not drop, so what the user typed or
// previewed does not linger in freed memory.
void secure_zero(void* data, std::size_t size);

// Zeros a string's whole allocation (its capacity, not only its length), then empties it.
void secure_wipe(std::string& text);

void secure_wipe(std::vector<std::string>& texts);

}  // namespace sorvane
