#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/command.hpp"
#include "sources/files/index/index_kind.hpp"

namespace sorvane {

// The command `status`: what the core is and how each source works right now.
Result<Job> prepare_status(Json& args);

Json status_record();

// A system index older than this is reported as old.
inline constexpr std::int64_t FRESH_INDEX_MS = 129'600'000;

// The "files" entry for the home walk's progress; `walking` says its walker is still adding paths,
// so the page knows to ask again while the list grows.
Json home_walk_entry(std::size_t count, bool complete, bool out_of_memory = false,
                     bool walking = false);
// The "files" entry for a system index; `age_ms` is the locate database's age when known.
Json system_index_entry(const IndexKind& kind, std::optional<std::int64_t> age_ms);
// The "history" entry from the browser names of the history databases, in discovery order.
Json history_entry(const std::vector<std::string>& browsers);

}  // namespace sorvane
