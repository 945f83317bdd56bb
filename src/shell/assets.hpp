#pragma once
// The UI build's files compiled into the program: each entry holds its URL
// path, MIME type, Brotli-compressed bytes and, for scripts, the digest in
// content-security-policy source form.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "error.hpp"

namespace orvanta::shell {

struct Asset {
    std::string_view path;      // "/index.html", "/assets/index-3f9a1c.js"
    std::string_view mime;      // "text/html", "text/javascript", ...
    std::string_view brotli;    // compressed bytes
    std::string_view csp_hash;  // "'sha256-...'" for scripts, empty otherwise
};

// The table the UI build wrote (generated source).
std::span<Asset const> embedded_assets();

// The entry a request path stands for: the query and fragment are ignored
// and "/" means the entry page. Nothing for unknown paths.
Asset const* find_asset(std::span<Asset const> table, std::string_view request_path);

// The entry's bytes, decompressed.
Result<std::string> asset_bytes(Asset const& asset);

// The Content-Security-Policy the pages of `table` are served with. Scripts
// run only from the application's own origin or when their text has one of
// the table's digests, so markup that reaches the page cannot bring script of
// its own. Styles may be inline (the component kit writes style elements);
// images may also be data: or blob: addresses, fonts data: addresses.
std::string content_security_policy(std::span<Asset const> table);

}  // namespace orvanta::shell
