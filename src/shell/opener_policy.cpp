/*
 * Decides which URLs the opener may pass on. `url_scheme` reads a scheme as a letter followed by
 * letters, digits, '+', '-' or '.', up to the first colon, in lower case. `opener_url_allowed`
 * refuses any URL containing a space or control byte before it compares that scheme with the four
 * allowed ones. `opener_refusal` gives the rejection text.
 */
#include "shell/opener_policy.hpp"

#include <array>

#include <fmt/core.h>

namespace orvanta::shell {

namespace {

constexpr std::array<std::string_view, 4> ALLOWED_SCHEMES = {"http", "https", "mailto", "tel"};

bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::optional<std::string> url_scheme(std::string_view url)
{
    auto colon = url.find(':');
    // ":x" and "1ab:x" have no scheme, and neither has text without a colon.
    if (colon == std::string_view::npos || colon == 0 || !is_alpha(url[0])) return std::nullopt;
    std::string scheme;
    for (char c : url.substr(0, colon)) {
        if (!is_alpha(c) && !is_digit(c) && c != '+' && c != '-' && c != '.') return std::nullopt;
        scheme.push_back(lower(c));
    }
    return scheme;
}

bool opener_url_allowed(std::string_view url)
{
    // Bytes up to 0x20 cover space and every C0 control, and 0x7f is DEL. Reading them as unsigned
    // lets UTF-8 bytes (0x80 and up) through.
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return false;
    auto scheme = url_scheme(url);
    if (!scheme) return false;
    for (auto allowed : ALLOWED_SCHEMES)
        if (*scheme == allowed) return true;
    return false;
}

std::string opener_refusal(std::string_view url)
{
    return fmt::format("Not allowed to open url {}: only http, https, mailto and tel addresses are opened", url);
}

}  // namespace orvanta::shell
