#pragma once

#include <cstdint>
#include <string>

#include "base/hit.hpp"
#include "base/source_types.hpp"
#include "base/tokens.hpp"

namespace sorvane {

// The name the page lists a hit under: a history page whose title is its address shows the
// address without its query and fragment.
std::string listed_name(const Hit& hit);

// How much a recent time adds to a hit's score: the bin alone weighs deletion times more, as the
// page does in its bin scope.
double time_weight(const SourceIds& sources);

// A hit's score as the page's list gives it with no typed filter: how well the name holds the
// words, how recent the hit is, and, for whole-disk files, a preference for shallow visible paths.
double page_score(const Hit& hit, const Tokens& tokens, double weight, std::int64_t now_ms);

// Sorts hits as the page lists them: highest score first; equal scores put the shorter name
// first, and still equal ones keep their order.
void sort_as_page(Hits& hits, const Tokens& tokens, double weight, std::int64_t now_ms);

// Milliseconds since 1970, the clock hit times are given in.
std::int64_t now_ms();

}  // namespace sorvane
