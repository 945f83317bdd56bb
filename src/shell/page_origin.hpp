#pragma once
// Where the page comes from: the "orvanta" scheme that serves the embedded UI
// build or the development server, and the one origin whose pages may use
// the bridge and navigate the window.

#include <string>

#include "shell/app_config.hpp"

namespace orvanta::shell {

inline constexpr char const* SCHEME = "orvanta";
inline constexpr char const* SCHEME_ORIGIN = "orvanta://localhost";

// The address the window loads: the development server or the entry page of the scheme.
std::string page_url(AppConfig const& config);
// The origin of the application's own pages.
std::string trusted_origin(AppConfig const& config);
// Whether `uri` (null when the web view has none) is a page of that origin exactly.
bool is_trusted_url(AppConfig const& config, char const* uri);

}  // namespace orvanta::shell
