#pragma once

namespace sorvane {

// The identifier of the open-tabs browser extension, in the form a browser passes to a native
// messaging host.
inline constexpr const char* TABS_EXTENSION_ID = "sorvanetabsextension";

// Whether a browser started this program as the extension's native messaging host: an argument
// after the program's own path is at least 19 characters and begins with "chrome-extension://",
// or is the extension's identifier. This platform offers no host, so the process just ends.
bool is_native_messaging_launch(int argc, const char* const* argv);

}  // namespace sorvane
