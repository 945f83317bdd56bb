/*
 * Serves the embedded UI build through a custom WebKit URI scheme. register_page_scheme installs
 * serve_asset as the handler and marks the scheme secure and CORS-enabled. serve_asset answers
 * each request by looking up the request path among the embedded assets. It replies with the
 * asset's bytes, type and headers, or with a not-found error.
 */
#include "shell/gtk/scheme.hpp"

#include "logging.hpp"
#include "shell/assets.hpp"
#include "shell/bridge_protocol.hpp"
#include "shell/gtk/gobject.hpp"

namespace orvanta::shell {

namespace {

using HeadersPtr = GOwned<SoupMessageHeaders, soup_message_headers_unref>;

void serve_asset(WebKitURISchemeRequest* request, gpointer)
{
    char const* uri = webkit_uri_scheme_request_get_uri(request);
    // Only URIs of the scheme's own origin are looked up; any other URI, or a null one, leaves
    // asset null and leads to the not-found reply.
    Asset const* asset = uri && is_of_origin(uri, SCHEME_ORIGIN)
                             ? find_asset(embedded_assets(), webkit_uri_scheme_request_get_path(request))
                             : nullptr;
    // With no asset, bytes is set to a not-found failure, so one error branch serves both an
    // unknown path and an asset whose bytes could not be read. Only the second case is logged.
    auto bytes = asset ? asset_bytes(*asset) : Result<std::string>(fail(AppError::not_found("asset")));
    if (!bytes) {
        if (asset) log::target(log::TARGET_LIB).error("asset {}: {}", asset->path, bytes.error().text());
        GErrorPtr error(g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found: %s", uri ? uri : ""));
        webkit_uri_scheme_request_finish_error(request, error.get());
        return;
    }
    GBytesPtr body = take_bytes(std::move(*bytes));
    auto stream = GRef<GInputStream>::adopt(g_memory_input_stream_new_from_bytes(body.get()));
    auto response = GRef<WebKitURISchemeResponse>::adopt(
        webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(g_bytes_get_size(body.get()))));
    // The type is copied into a std::string because the GLib and libsoup calls below need a
    // NUL-terminated C string.
    std::string mime(asset->mime);
    webkit_uri_scheme_response_set_content_type(response.get(), mime.c_str());
    webkit_uri_scheme_response_set_status(response.get(), 200, "OK");
    HeadersPtr headers(soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE));
    soup_message_headers_append(headers.get(), "Access-Control-Allow-Origin", SCHEME_ORIGIN);
    soup_message_headers_append(headers.get(), "Content-Type", mime.c_str());
    // The policy binds the document, so the pages carry it; the files they load need none.
    if (asset->mime == "text/html") {
        // Static, so the policy is computed on the first HTML response and reused for every later
        // one.
        static std::string const policy = content_security_policy(embedded_assets());
        soup_message_headers_append(headers.get(), "Content-Security-Policy", policy.c_str());
    }
    webkit_uri_scheme_response_set_http_headers(response.get(), headers.release());  // takes ownership
    webkit_uri_scheme_request_finish_with_response(request, response.get());
}

}  // namespace

void register_page_scheme(WebKitWebContext* context)
{
    webkit_web_context_register_uri_scheme(context, SCHEME, serve_asset, nullptr, nullptr);
    auto* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, SCHEME);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, SCHEME);
}

}  // namespace orvanta::shell
