#pragma once

#include <gtk/gtk.h>

namespace sorvane::app {

// Lets `pick_folder` open the system's folder picker over this window. The picker runs on the
// main loop; the task that asked waits for it.
void install_folder_picker(GtkWindow* parent);

}  // namespace sorvane::app
