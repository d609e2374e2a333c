#pragma once

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "fixture.hpp"

namespace sorvane::testing {

// Writes an executable /bin/sh script (and its folders) standing in for a program the core runs;
// returns its path.
inline std::string write_script(const std::string& path, std::string_view body) {
    make_folders(path.substr(0, path.rfind('/')));
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << "#!/bin/sh\n" << body;
        if (!out) throw std::runtime_error("cannot write " + path);
    }
    chmod(path.c_str(), 0755);
    return path;
}

inline std::string read_whole_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace sorvane::testing
