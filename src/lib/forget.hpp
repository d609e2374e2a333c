#pragma once

#include "base/command.hpp"

namespace sorvane {

// Drops every in-memory walk and the latest bin listing, and stops a running clean-up scan.
void forget_everything();

// `forget`: the page's Wipe.
Result<Job> prepare_forget(Json& args);

}  // namespace sorvane
