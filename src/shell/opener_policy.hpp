#pragma once
// Which addresses the opener hands to the desktop's launcher.

#include <optional>
#include <string>
#include <string_view>

namespace orvanta::shell {

// The scheme of an absolute URL in lower case ("HTTPS://x" -> "https"), or
// nothing when the text does not start with a valid scheme and a colon.
std::optional<std::string> url_scheme(std::string_view url);

// True only for http, https, mailto and tel addresses without control
// characters or white space (the launcher must never see a second argument
// or a local file).
bool opener_url_allowed(std::string_view url);

// The refusal text of a URL the opener does not open.
std::string opener_refusal(std::string_view url);

}  // namespace orvanta::shell
