/*
 * Reads environment variables and derives the base folders from them. environment_text treats an
 * empty variable as unset, and absolute_variable also turns down relative paths, so data_home and
 * config_home use their defaults in each of these cases.
 */
#include "environment.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace sorvane::platform {
namespace {

std::optional<std::string> absolute_variable(const char* name) {
    auto value = environment_text(name);
    // Index 0 holds a real character, since environment_text yields no empty string.
    if (!value || (*value)[0] != '/') return std::nullopt;
    return value;
}

std::string account_home_folder() {
    if (auto home = absolute_variable("HOME")) return *home;
    if (const passwd* account = getpwuid(getuid());
        account != nullptr && account->pw_dir != nullptr)
        return account->pw_dir;
    return "/";
}

}  // namespace

std::optional<std::string> environment_text(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') return std::nullopt;
    return std::string(value);
}

std::optional<std::string> home_folder() {
    return environment_text("HOME");
}

std::string data_home() {
    if (auto data = absolute_variable("XDG_DATA_HOME")) return *data;
    return account_home_folder() + "/.local/share";
}

std::string config_home(const std::string& home) {
    if (auto config = absolute_variable("XDG_CONFIG_HOME")) return *config;
    return home + "/.config";
}

}  // namespace sorvane::platform
