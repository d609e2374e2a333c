#pragma once

#include <span>

#include "base/command.hpp"

namespace sorvane {

// The fixed table of commands the page may call.
std::span<const CommandRow> command_table();

}  // namespace sorvane
