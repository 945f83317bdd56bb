#pragma once
// The "orvanta" scheme that serves the embedded UI build.

#include <webkit2/webkit2.h>

#include "shell/page_origin.hpp"

namespace orvanta::shell {

// Registers the scheme on `context` as secure and CORS-enabled; its requests
// are answered from the embedded assets.
void register_page_scheme(WebKitWebContext* context);

}  // namespace orvanta::shell
