#pragma once

#include <systemd/sd-bus.h>

#include "search_service.hpp"

namespace sorvane::search_provider {

// KRunner's runner interface (org.kde.krunner1): matches for the typed text, relevance from the
// window's order, and the actions of each match.
int add_krunner_runner(sd_bus* bus, Service& service);

}  // namespace sorvane::search_provider
