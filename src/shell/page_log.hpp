#pragma once
// The log plugin: records the page sends to the one logger.

#include <optional>
#include <string_view>

#include <spdlog/common.h>

namespace orvanta::shell {

// The module target under which page records are written.
inline constexpr std::string_view TARGET_WEBVIEW = "webview";

// The page's level numbers: 1 trace, 2 debug, 3 info, 4 warn, 5 error.
std::optional<spdlog::level::level_enum> page_log_level(int level);

// Writes one page record; false for an unknown level (nothing is written).
bool write_page_log(int level, std::string_view message);

}  // namespace orvanta::shell
