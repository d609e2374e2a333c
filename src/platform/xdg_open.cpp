/*
 * Hands the argument to a detached `xdg-open`, passing on any start failure.
 */
#include "xdg_open.hpp"

#include "detached_program.hpp"

namespace sorvane {

std::optional<Failure> xdg_open(const std::string& argument) {
    return platform::start_detached("xdg-open", {argument});
}

}  // namespace sorvane
