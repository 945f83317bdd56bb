#pragma once
// The capability gate: which of the shell's own plugin commands the page may
// call. The application's commands (names without the "plugin:" prefix)
// never pass through it.

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "error.hpp"
#include "ipc/json.hpp"

namespace orvanta::shell {

// "plugin:window|close" -> {"window", "close"}.
struct PluginCommand {
    std::string plugin;
    std::string command;
    bool operator==(PluginCommand const&) const = default;
};

// The plugin and command of a plugin command name, or nothing for an
// application command. A name that starts with "plugin:" but lacks the bar is
// still a plugin command (with an empty command part), so it can be refused.
std::optional<PluginCommand> parse_plugin_command(std::string_view name);

class CapabilityGate {
public:
    // From the capability file's "allow" object: plugin name -> command names.
    static Result<CapabilityGate> from_json(ipc::Json const& capability);

    bool allows(PluginCommand const& command) const;
    size_t size() const { return m_allowed.size(); }
    // Every allowed (plugin, command) pair, in order.
    std::set<std::pair<std::string, std::string>> const& allowed() const { return m_allowed; }

    // The refusal text the page receives for a command outside the capability.
    static std::string refusal(PluginCommand const& command);

private:
    explicit CapabilityGate(std::set<std::pair<std::string, std::string>> allowed) : m_allowed(std::move(allowed)) {}
    std::set<std::pair<std::string, std::string>> m_allowed;
};

}  // namespace orvanta::shell
