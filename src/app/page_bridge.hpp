#pragma once

#include <webkit2/webkit2.h>

#include <optional>
#include <string>

namespace sorvane::app {

// Gives the page `window.__SV_SHELL__` (invoke, listen, listenForSearch and the launch search text)
// and routes every invoke to the command dispatcher; each answer goes back once, on the GTK main
// loop.
void install_page_bridge(WebKitUserContentManager* content, WebKitWebView* view,
                         const std::optional<std::string>& launch_search);

// Sends an event with no payload ("sv-focus") to every listener of the page.
void send_page_event(WebKitWebView* view, const char* event);

// Hands the page words to search for, as when the window was opened with them.
void send_page_search(WebKitWebView* view, const std::string& words);

}  // namespace sorvane::app
