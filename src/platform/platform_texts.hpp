#pragma once

// Every user-facing word that depends on the operating system, in one place, so a port to another
// platform changes only this table.
namespace sorvane::platform_texts {

inline constexpr const char* platform = "linux";
inline constexpr const char* bin_label = "Trash";
inline constexpr const char* tabs_unavailable = "Open tabs are not yet available on Linux.";
inline constexpr const char* tabs_status = "not yet available on Linux";

}  // namespace sorvane::platform_texts
