#pragma once
// The log plugin: records the page sends to the one logger.

#include <optional>
#include <string>
#include <string_view>

#include <spdlog/common.h>

namespace orvanta::shell {

// The module target under which page records are written.
inline constexpr std::string_view TARGET_WEBVIEW = "webview";

// The page's level numbers: 1 trace, 2 debug, 3 info, 4 warn, 5 error.
std::optional<spdlog::level::level_enum> page_log_level(int level);

// The page's text with every control character written as an escape ("\n",
// "\r", "\t", "\u{1b}"), so one record is always one line of the log file
// and a page cannot make up lines of its own.
std::string escape_page_text(std::string_view text);

// Writes one page record (escaped as above); false for an unknown level (nothing is written).
bool write_page_log(int level, std::string_view message);

}  // namespace orvanta::shell
