/*
 * Implements the greeting, system information and current-role bodies. The role is kept as a
 * config value under CURRENT_ROLE, written as the enum's name and read back through
 * role_from_stored.
 */
#include "commands/config.hpp"

#include <fmt/core.h>

#include "util/text.hpp"

namespace orvanta::commands {

Result<std::string> greet(std::string name)
{
    // Only an empty name fails; a name made of spaces passes.
    if (name.empty()) return fail(AppError::with_message(ErrorKind::InvalidInput, "名称不能为空"));
    return fmt::format("Hello, {}! 欢迎使用 Orvanta 跨境运营驾驶舱", name);
}

Result<SystemInfo> get_system_info(AppHandle const& app)
{
    // os and arch are fixed strings, not queried. data_dir becomes "unknown" when the handle has
    // none.
    return SystemInfo{
        .os = "linux",
        .arch = "x86_64",
        .app_version = ORVANTA_VERSION,
        .data_dir = app.data_dir ? text::path_text(*app.data_dir) : "unknown",
    };
}

Result<Role> get_current_role(db::Connection& connection)
{
    // A failed read returns its error before any conversion.
    return role_from_stored(TRY(config_get(connection, config_keys::CURRENT_ROLE)));
}

Result<void> set_current_role(db::Connection& connection, Role role)
{
    return config_set(connection, config_keys::CURRENT_ROLE, ipc::enum_name(role));
}

}  // namespace orvanta::commands
