/*
 * Derives the page address and the single trusted origin from the configuration: the dev server's
 * URL and origin, or otherwise the scheme origin followed by the window's entry path.
 * `is_trusted_url` compares a URI with that origin, and a null URI is never trusted.
 */
#include "shell/page_origin.hpp"

#include <fmt/core.h>

#include "shell/bridge_protocol.hpp"

namespace orvanta::shell {

std::string page_url(AppConfig const& config)
{
    if (config.page_source == PageSource::DevServer) return config.dev_url;
    return fmt::format("{}/{}", SCHEME_ORIGIN, config.window.url);
}

std::string trusted_origin(AppConfig const& config)
{
    // A dev URL without a readable origin falls back to the scheme origin.
    if (config.page_source == PageSource::DevServer) return url_origin(config.dev_url).value_or(SCHEME_ORIGIN);
    return SCHEME_ORIGIN;
}

bool is_trusted_url(AppConfig const& config, char const* uri)
{
    return uri && is_of_origin(uri, trusted_origin(config));
}

}  // namespace orvanta::shell
