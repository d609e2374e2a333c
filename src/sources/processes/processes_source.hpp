#pragma once

#include <map>
#include <vector>

#include "base/source_types.hpp"
#include "base/tokens.hpp"
#include "platform/process_list.hpp"

namespace sorvane {

// Running programs whose name or path holds every token; at most 100.
Hits processes_source(const SourceIds& sources, const Tokens& tokens);

// The hits for one process list: matched on name and executable path, shortest shown name first
// (equal lengths keep the list's order), at most 100.
Hits process_hits(const std::vector<platform::ProcessInfo>& processes,
                  const std::map<uid_t, std::string>& user_names, const Tokens& tokens);

}  // namespace sorvane
