#pragma once

#include "base/command.hpp"

namespace sorvane {

// `setup_tabs`: open tabs are not offered on this platform, so it always fails with that sentence.
Result<Job> prepare_setup_tabs(Json& args);

}  // namespace sorvane
