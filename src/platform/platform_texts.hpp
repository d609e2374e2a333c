#pragma once

// Every user-facing word that depends on the operating system, in one place, so a port to another
// platform changes only this table.
namespace sorvane::platform_texts {

inline constexpr const char* platform = "linux";
inline constexpr const char* bin_label = "Trash";
inline constexpr const char* tabs_unavailable = "Open tabs are not yet available on Linux.";
inline constexpr const char* tabs_status = "not yet available on Linux";
// The open-tabs source needs a browser extension that does not exist on this platform, so its
// switch stays off and its note says so instead of pointing at a set-up button the page does not
// show.
inline constexpr const char* tabs_note =
    "Searching open tabs needs a browser extension that Sorvane does not have on Linux yet. Tabs "
    "in private windows are never shared.";

}  // namespace sorvane::platform_texts
