#pragma once

#include <systemd/sd-bus.h>

#include "search_service.hpp"

namespace sorvane::search_provider {

// GNOME Shell's search provider interface (org.gnome.Shell.SearchProvider2): result ids for the
// typed words, their names, places and icons, and what choosing one does.
int add_gnome_provider(sd_bus* bus, Service& service);

}  // namespace sorvane::search_provider
