#pragma once

#include <webkit2/webkit2.h>

#include <string>

namespace sorvane::app {

// The web view that shows the page: its own scheme, the bridge, no network, nothing on disk but
// the page's local storage; whatever else the engine writes goes to `scratch`, which the caller
// removes at the end. With `automation` a WebDriver session may drive it (tests only).
WebKitWebView* create_page_view(const std::string& scratch, bool automation);

// Loads the page once the network filter, compiled in `scratch`, is in place.
void load_page_when_ready(WebKitWebView* view, const std::string& scratch);

}  // namespace sorvane::app
