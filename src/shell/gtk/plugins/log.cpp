// log: records from the page, written by the one logger under the target "webview".

#include "shell/gtk/plugins/plugins.hpp"
#include "shell/page_log.hpp"

namespace orvanta::shell {
namespace {

struct LogArgs {
    int32_t level = 0;
    std::string message;
    std::optional<std::string> location;
};

}  // namespace
}  // namespace orvanta::shell

ORVANTA_RECORD(orvanta::shell::LogArgs, orvanta::ipc::field("level", &orvanta::shell::LogArgs::level),
               orvanta::ipc::field("message", &orvanta::shell::LogArgs::message),
               orvanta::ipc::field("location", &orvanta::shell::LogArgs::location));

namespace orvanta::shell {
namespace {

std::expected<void, std::string> write_log(LogArgs a)
{
    if (!write_page_log(a.level, a.message)) return std::unexpected(fmt::format("unknown log level {}", a.level));
    return {};
}

}  // namespace

std::unique_ptr<Plugin> log_plugin() { return std::make_unique<Plugin>("log", std::vector{row("log", write_log)}); }

}  // namespace orvanta::shell
