#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace sorvane {

// The read-only, immutable SQLite address of a database file. Only the characters that SQLite
// reads as URI syntax ("%", "?", "#") and the space are escaped; every other byte of the path,
// a backslash included, stays as the file system spells it.
std::string database_uri(std::string_view path);

// "%token%" for LIKE ... ESCAPE '\', with "%", "_" and "\" in the token matched literally.
std::string history_like_pattern(std::string_view token);

// The one statement a profile is searched with: the tokens appear only as numbered parameters
// ?1 to ?token_count, each matched against the title and the address.
std::string history_statement(bool firefox, std::size_t token_count, std::size_t cap);

// What follows "://" up to the first "/", "?" or "#"; user information and port stay in it.
std::string_view url_host(std::string_view url);

// A visit time as the family stores it (Chrome: microseconds since 1601, Firefox: since 1970),
// in milliseconds since 1970.
std::int64_t visit_time_ms(std::int64_t stored, bool firefox);

}  // namespace sorvane
