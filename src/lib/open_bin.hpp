#pragma once

#include "base/command.hpp"

namespace sorvane {

// Shows the Trash in the file manager; null once it was asked, or the system's failure sentence.
Result<Json> open_bin();

// `open_bin`.
Result<Job> prepare_open_bin(Json& args);

}  // namespace sorvane
