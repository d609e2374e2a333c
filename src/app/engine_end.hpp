#pragma once

#include <gtk/gtk.h>

namespace sorvane::app {

// Closes the window if it is still open and waits a moment for the web engine's processes to end,
// so that nothing they write lands in the scratch folder after it is removed.
void end_page_engine(GtkWindow* window);

}  // namespace sorvane::app
