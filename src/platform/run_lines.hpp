#pragma once

#include <string>
#include <vector>

#include "base/result.hpp"

namespace sorvane::platform {

// Runs `program` (looked up on PATH) with `arguments` passed as they are, never through a shell,
// with no input, and answers its output lines. It fails with the system's description when the
// program cannot start, and with its standard error, trimmed, when it exits non-zero after writing
// there. `unset_environment` names variables the program must not see.
Result<std::vector<std::string>> run_lines(const std::string& program,
                                           const std::vector<std::string>& arguments,
                                           const std::vector<std::string>& unset_environment = {});

// The same, for a program that ends each record with a NUL byte (file names may hold line feeds):
// the records are its output's exact bytes, empty ones left out.
Result<std::vector<std::string>> run_records(const std::string& program,
                                             const std::vector<std::string>& arguments,
                                             const std::vector<std::string>& unset_environment);

// Output split into lines at line feeds, one carriage return before a line feed removed; empty
// lines stay; a last line without a line feed counts unless it is empty.
std::vector<std::string> split_output_lines(const std::string& text);

}  // namespace sorvane::platform
