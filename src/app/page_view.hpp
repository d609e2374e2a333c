#pragma once

#include <webkit2/webkit2.h>

#include <optional>
#include <string>

namespace sorvane::app {

// The web view that shows the page: its own scheme, the bridge, no network, nothing on disk but
// the page's local storage; whatever else the engine writes goes to `scratch`, which the caller
// removes at the end. With `automation` a WebDriver session may drive it (tests only).
// `launch_search` is the text the page starts searching for, when the window was opened for one.
WebKitWebView* create_page_view(const std::string& scratch, bool automation,
                                const std::optional<std::string>& launch_search);

// The page's load, waiting for the network filter and the view.
struct PageLoad;

// Starts compiling the network filter in `scratch` at once: the engine's first compile costs as
// much as making the window, so both go on at the same time.
PageLoad* start_page_load(const std::string& scratch);

// Loads the page into `view` once the filter is in place (at once when there is no scratch
// folder to compile it in). Takes `load`.
void load_page_when_ready(PageLoad* load, WebKitWebView* view);

}  // namespace sorvane::app
