/*
 * Turns a page's log record into one escaped line and writes it under the webview target.
 * `write_page_log` maps the page's level number first, then escapes the text, so a record with an
 * unknown level is dropped without being escaped.
 */
#include "shell/page_log.hpp"

#include <fmt/core.h>

#include "logging.hpp"

namespace orvanta::shell {

std::string escape_page_text(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        // C1 controls (NEL among them) arrive as two UTF-8 bytes C2 80..9F.
        if (c == 0xC2 && i + 1 < text.size()) {
            auto next = static_cast<unsigned char>(text[i + 1]);
            if (next >= 0x80 && next <= 0x9F) {
                out += fmt::format("\\u{{{:x}}}", next);
                ++i;
                continue;
            }
        }
        // U+2028 and U+2029 end lines in some viewers.
        if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80) {
            auto last = static_cast<unsigned char>(text[i + 2]);
            if (last == 0xA8 || last == 0xA9) {
                out += last == 0xA8 ? "\\u{2028}" : "\\u{2029}";
                i += 2;
                continue;
            }
        }
        switch (c) {
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20 || c == 0x7F) out += fmt::format("\\u{{{:x}}}", c);
            else out += static_cast<char>(c);
        }
    }
    return out;
}

std::optional<spdlog::level::level_enum> page_log_level(int level)
{
    switch (level) {
    case 1: return spdlog::level::trace;
    case 2: return spdlog::level::debug;
    case 3: return spdlog::level::info;
    case 4: return spdlog::level::warn;
    case 5: return spdlog::level::err;
    default: return std::nullopt;
    }
}

bool write_page_log(int level, std::string_view message)
{
    auto mapped = page_log_level(level);
    if (!mapped) return false;
    log::target(TARGET_WEBVIEW).log(*mapped, "{}", escape_page_text(message));
    return true;
}

}  // namespace orvanta::shell
