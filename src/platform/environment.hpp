#pragma once

#include <optional>
#include <string>

// The one place the core reads its environment: the home folder, the XDG folders and the few
// variables it follows (PATH, LOCATE_PATH, XDG_RUNTIME_DIR).
namespace sorvane::platform {

// A variable that is set and not empty.
std::optional<std::string> environment_text(const char* name);

// The home folder as HOME names it; nothing when HOME is unset or empty, and then there is no home
// to walk, search for browser profiles or offer as a place.
std::optional<std::string> home_folder();

// XDG_DATA_HOME when it is absolute, else ~/.local/share. The Trash must always have a home, so
// here the home is HOME when absolute, else the account's home folder, else "/".
std::string data_home();

// XDG_CONFIG_HOME when it is absolute (the XDG rule), else `home`/.config.
std::string config_home(const std::string& home);

}  // namespace sorvane::platform
