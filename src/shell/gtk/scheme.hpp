#pragma once
// Where the page comes from: the "orvanta" scheme that serves the embedded UI
// build, and the one origin whose pages may use the bridge.

#include <webkit2/webkit2.h>

#include <string>

#include "shell/app_config.hpp"

namespace orvanta::shell {

inline constexpr char const* SCHEME = "orvanta";
inline constexpr char const* SCHEME_ORIGIN = "orvanta://localhost";

// Registers the scheme on `context` as secure and CORS-enabled; its requests
// are answered from the embedded assets.
void register_page_scheme(WebKitWebContext* context);

// The address the window loads: the development server or the entry page of the scheme.
std::string page_url(AppConfig const& config);
// The origin of the application's own pages.
std::string trusted_origin(AppConfig const& config);
bool is_trusted_url(AppConfig const& config, char const* uri);

}  // namespace orvanta::shell
