#include "shell/page_log.hpp"

#include "logging.hpp"

namespace orvanta::shell {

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
    log::target(TARGET_WEBVIEW).log(*mapped, "{}", message);
    return true;
}

}  // namespace orvanta::shell
