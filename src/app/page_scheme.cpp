/*
 * Answers the page's requests from the assets inside the executable. Each request passes the
 * origin check, then the lookup by path, then decompression, and a miss at any step ends in the
 * same "asset not found" error. The origin check is also offered to other code that must tell the
 * page's own URIs from the rest.
 */
#include "page_scheme.hpp"

#include <brotli/decode.h>
#include <libsoup/soup.h>

#include <string>

#include "embedded_assets.hpp"

namespace sorvane::app {
namespace {

const EmbeddedAsset* find_asset(std::string_view path) {
    if (path == "/") path = "/index.html";
    for (const auto& asset : embedded_assets())
        if (asset.path == path) return &asset;
    return nullptr;
}

GBytes* decode(const EmbeddedAsset& asset) {
    // The extra byte keeps the allocation non-null for an empty asset, since g_malloc(0) returns
    // null.
    auto* bytes = static_cast<std::uint8_t*>(g_malloc(asset.size + 1));
    // Goes in as the buffer's capacity and comes back as the decoded length, which must match the
    // recorded size exactly.
    std::size_t size = asset.size;
    if (BrotliDecoderDecompress(asset.compressed_size, asset.compressed, &size, bytes) !=
            BROTLI_DECODER_RESULT_SUCCESS ||
        size != asset.size) {
        g_free(bytes);
        return nullptr;
    }
    return g_bytes_new_take(bytes, size);
}

void fail_request(WebKitURISchemeRequest* request, const char* text) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, text);
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
}

void serve(WebKitURISchemeRequest* request, gpointer) {
    // The origin is checked on the full URI because the path alone does not carry the host.
    const EmbeddedAsset* asset = is_page_uri(webkit_uri_scheme_request_get_uri(request))
                                     ? find_asset(webkit_uri_scheme_request_get_path(request))
                                     : nullptr;
    GBytes* bytes = asset != nullptr ? decode(*asset) : nullptr;
    if (bytes == nullptr) {
        fail_request(request, "asset not found");
        return;
    }
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    WebKitURISchemeResponse* response =
        webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
    webkit_uri_scheme_response_set_status(response, 200, "OK");
    // A string_view need not end in a null byte, so it is copied into a string for the C call.
    webkit_uri_scheme_response_set_content_type(response, std::string(asset->content_type).c_str());
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Security-Policy", CONTENT_SECURITY_POLICY);
    soup_message_headers_append(headers, "Cache-Control", "no-store");
    webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
    g_bytes_unref(bytes);
}

}  // namespace

bool is_page_uri(std::string_view uri) {
    std::string_view origin = PAGE_ORIGIN;
    return uri.starts_with(origin) && uri.size() > origin.size() && uri[origin.size()] == '/';
}

void register_page_scheme(WebKitWebContext* context) {
    webkit_web_context_register_uri_scheme(context, PAGE_SCHEME, serve, nullptr, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    // Makes WebKit treat the scheme as a secure origin, as it does https.
    webkit_security_manager_register_uri_scheme_as_secure(security, PAGE_SCHEME);
}

}  // namespace sorvane::app
