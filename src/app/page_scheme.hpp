#pragma once

#include <string_view>

#include <webkit2/webkit2.h>

namespace sorvane::app {

inline constexpr const char* PAGE_SCHEME = "sorvane";
inline constexpr const char* PAGE_ORIGIN = "sorvane://app";
inline constexpr const char* PAGE_URI = "sorvane://app/index.html";

// The page's policy: no network connection of any kind; the bridge is a script message handler,
// not a request, so connect-src admits nothing.
inline constexpr const char* CONTENT_SECURITY_POLICY =
    "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self' blob: data:; "
    "connect-src 'none'; base-uri 'none'; form-action 'none'";

// Serves the embedded page files at the page's own origin, each decoded from Brotli with its
// content type and the policy header; any other path fails with "asset not found".
void register_page_scheme(WebKitWebContext* context);

// Whether a URI lies at the page's own origin.
bool is_page_uri(std::string_view uri);

}  // namespace sorvane::app
