#pragma once

#include <string>
#include <vector>

namespace sorvane {

// One readable browser history database.
struct HistoryProfile {
    std::string browser;   // "Chrome", "Chromium", "Brave", "Edge", "Vivaldi" or "Firefox"
    std::string profile;   // the profile's name as the user knows it (valid UTF-8)
    std::string database;  // the "History" or "places.sqlite" file, as the file system spells it
    bool firefox = false;  // Firefox keeps its own table, time column and time unit
};

// Every history database of the Chrome family and Firefox below HOME and XDG_CONFIG_HOME,
// including their beta and development channels and their Flatpak and Snap homes: Chrome-family
// profiles first, browser by browser, then Firefox. Empty when HOME is not set. A database reached
// through two folders (a linked home) is listed once.
std::vector<HistoryProfile> discover_profiles();

}  // namespace sorvane
