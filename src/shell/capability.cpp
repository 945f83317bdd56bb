/*
 * Decides which plugin commands the page may call. parse_plugin_command splits a "plugin:" name
 * into plugin and command, from_json builds the set of allowed pairs from the capability's "allow"
 * object, and allows checks a parsed name against that set.
 */
#include "shell/capability.hpp"

#include <fmt/core.h>

namespace orvanta::shell {

namespace {
constexpr std::string_view PLUGIN_PREFIX = "plugin:";
}

std::optional<PluginCommand> parse_plugin_command(std::string_view name)
{
    // Only the first bar splits: "plugin:window|close" gives {"window","close"}, "plugin:a|b|c"
    // gives {"a","b|c"}, and "plugin:window" gives {"window",""}.
    if (!name.starts_with(PLUGIN_PREFIX)) return std::nullopt;
    name.remove_prefix(PLUGIN_PREFIX.size());
    auto bar = name.find('|');
    if (bar == std::string_view::npos) return PluginCommand{std::string(name), {}};
    return PluginCommand{std::string(name.substr(0, bar)), std::string(name.substr(bar + 1))};
}

Result<CapabilityGate> CapabilityGate::from_json(ipc::Json const& capability)
{
    auto allow = capability.find("allow");
    if (allow == capability.end() || !allow->is_object())
        return fail(AppError::json("capability: \"allow\" must be an object"));
    // A set, so a command listed twice for one plugin is kept once.
    std::set<std::pair<std::string, std::string>> allowed;
    for (auto const& [plugin, commands] : allow->items()) {
        // The first entry that is not a list, or not a non-empty string name, fails the whole
        // gate; none is returned partly filled.
        if (!commands.is_array()) return fail(AppError::json(fmt::format("capability: \"{}\" must be a list", plugin)));
        for (auto const& command : commands) {
            if (!command.is_string() || command.get_ref<std::string const&>().empty())
                return fail(AppError::json(fmt::format("capability: \"{}\" holds a command that is no name", plugin)));
            allowed.emplace(plugin, command.get<std::string>());
        }
    }
    return CapabilityGate(std::move(allowed));
}

bool CapabilityGate::allows(PluginCommand const& command) const
{
    // Exact pair lookup. A name parsed with an empty command part never passes, because from_json
    // refuses empty names.
    return m_allowed.contains({command.plugin, command.command});
}

std::string CapabilityGate::refusal(PluginCommand const& command)
{
    // For example {"window","close"} gives "window.close not allowed: ... `plugin:window|close`".
    return fmt::format("{}.{} not allowed: the capability of window `main` does not grant `plugin:{}|{}`",
                       command.plugin, command.command, command.plugin, command.command);
}

}  // namespace orvanta::shell
