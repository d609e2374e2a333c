#pragma once

#include <span>

#include "bridge.hpp"

namespace sorvane {

// The fixed table of commands the page may call.
std::span<const CommandRow> command_table();

// The answer of a command whose feature has not landed yet.
inline constexpr const char* NOT_AVAILABLE_YET = "not available yet";

}  // namespace sorvane
