#pragma once

#include <cstddef>
#include <vector>

#include "base/hit.hpp"
#include "base/result.hpp"
#include "base/tokens.hpp"
#include "browser_profiles.hpp"

namespace sorvane {

// Searches every profile at once, each on a thread of its own, and waits for them until
// HISTORY_DEADLINE has passed. SQLite stops a statement that is still working then; a profile whose
// thread is blocked in the file system (a history file on a stalled network home) answers
// past_deadline_text() and its thread is left to end by itself; until it has, that database is
// not searched again, so stalled files never pile up threads. One answer per profile, in order.
std::vector<Result<Hits>> query_profiles(const std::vector<HistoryProfile>& profiles,
                                         const Tokens& tokens, std::size_t cap);

}  // namespace sorvane
