#pragma once

namespace sorvane::app {

// What `sorvane --help` prints.
inline constexpr const char* APP_HELP =
    "Usage: sorvane [--help | --version]\n"
    "\n" SORVANE_DESCRIPTION
    "\n"
    "\n"
    "Opens the Sorvane window. Type part of a name to find files and folders on this computer,\n"
    "pages from your browsers' history, running programs and items in the Trash. Clean up finds\n"
    "files stored twice and the largest files. Ctrl+Shift+Space brings the window forward, and\n"
    "so does starting Sorvane again while its window is open.\n"
    "Sorvane never deletes or uploads anything and keeps no index of its own.\n"
    "\n"
    "  --search=WORDS  open with WORDS in the search field, or hand them to the open window\n"
    "                  (the desktop's search box uses it)\n"
    "  --help          print this help and exit\n"
    "  --version       print the version and exit\n"
    "\n"
    "More in the manual: man sorvane\n";

}  // namespace sorvane::app
