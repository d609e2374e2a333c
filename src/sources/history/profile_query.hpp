#pragma once

#include <chrono>
#include <cstddef>
#include <string>

#include "base/hit.hpp"
#include "base/result.hpp"
#include "base/tokens.hpp"
#include "browser_profiles.hpp"

namespace sorvane {

using HistoryClock = std::chrono::steady_clock;

// How long one profile may take: a crafted database (a recursive view) or a history file on a
// stalled network home must not hold a search, and the worker it runs on, for ever.
inline constexpr std::chrono::seconds HISTORY_DEADLINE{3};

// The failure of a profile that was stopped at the deadline.
std::string past_deadline_text();

// The newest `cap` visited web pages of one profile whose title or address holds every token.
// The database is opened read-only and immutable: no lock is taken and nothing is written beside
// it. Fails with SQLite's own text when the database cannot be opened or searched, and with
// past_deadline_text() when SQLite is still working at `deadline` (it is stopped then).
Result<Hits> query_profile(const HistoryProfile& profile, const Tokens& tokens, std::size_t cap,
                           HistoryClock::time_point deadline);

}  // namespace sorvane
