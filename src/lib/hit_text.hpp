#pragma once

#include <optional>
#include <string>

#include "base/hit.hpp"

namespace sorvane {

// A running program's name and process id, taken apart from the name a process hit is listed
// under ("bash · pid 42").
struct ProgramName {
    std::string name;
    std::optional<long> pid;
};
ProgramName program_name(const Hit& hit);

// The file on this computer a hit stands for: a file or folder's path, a Trash item's place in
// the Trash (where the deleted file now is), as its exact bytes. Nothing for web pages and
// programs.
std::optional<std::string> hit_file(const Hit& hit);

// A hit as one line of text: the file it stands for, a web page's address, or a program as
// "name (pid N)".
std::string hit_line(const Hit& hit);

}  // namespace sorvane
