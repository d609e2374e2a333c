#pragma once

#include <cstddef>

#include "base/hit.hpp"
#include "base/result.hpp"
#include "base/tokens.hpp"
#include "browser_profiles.hpp"

namespace sorvane {

// The newest `cap` visited web pages of one profile whose title or address holds every token.
// The database is opened read-only and immutable: no lock is taken and nothing is written beside
// it. Fails with SQLite's own text when the database cannot be opened or searched.
Result<Hits> query_profile(const HistoryProfile& profile, const Tokens& tokens, std::size_t cap);

}  // namespace sorvane
