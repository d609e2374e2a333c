#pragma once

#include "base/command.hpp"

namespace sorvane {

// `place_progress`: how far the in-memory walk of one folder has come, as [count, complete].
Result<Job> prepare_place_progress(Json& args);

}  // namespace sorvane
