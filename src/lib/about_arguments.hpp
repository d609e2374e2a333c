#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sorvane {

// What "--help" or "--version" asks a program to print on standard output before it ends at once:
// the first of the two among the arguments after the program's own path decides. `help` is the
// program's own usage text. No answer for any other arguments, which start the program as usual.
std::optional<std::string> about_answer(int argc, const char* const* argv, std::string_view help);

// "Sorvane " and the version ("Sorvane 0.3.0"), then a line end.
std::string version_line();

}  // namespace sorvane
