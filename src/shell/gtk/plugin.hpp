#pragma once
// A plugin of the shell: a named table of commands the page reaches as
// "plugin:<name>|<command>", and an optional page script injected after the
// core bridge.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "error.hpp"
#include "ipc/json.hpp"
#include "shell/plugin_table.hpp"

namespace orvanta::shell {

class App;

// A command of a shell plugin; its body may take `App&`.
using PluginCommandRow = PluginRow<App>;

// A row for `body` (see plugin_row).
template <typename F>
PluginCommandRow row(std::string_view name, F body)
{
    return plugin_row<App>(name, std::move(body));
}

class Plugin {
public:
    // `name` outlives the plugin (a literal).
    explicit Plugin(std::string_view name, std::vector<PluginCommandRow> rows = {}) : m_table(name, std::move(rows)) {}
    virtual ~Plugin() = default;
    std::string_view name() const { return m_table.plugin(); }
    PluginTable<App> const& table() const { return m_table; }
    virtual std::string_view page_script() const { return {}; }
    // Called once when the application is built.
    virtual Result<void> init(App&) { return {}; }

    // Answers exactly once through `reply`. False when the command is none of this plugin's.
    bool handle(App& app, std::string_view command, ipc::Json const& args, Reply reply)
    {
        if (auto refusal = unavailable(app)) return reply(rejected(std::move(*refusal))), true;
        return m_table.run(app, command, args, std::move(reply));
    }

protected:
    // Rows whose bodies reach the plugin's own members.
    void serve(std::vector<PluginCommandRow> rows) { m_table = PluginTable<App>(name(), std::move(rows)); }
    // The refusal every command of this plugin gets while it cannot serve, known or not.
    virtual std::optional<std::string> unavailable(App&) const { return std::nullopt; }

private:
    PluginTable<App> m_table;
};

}  // namespace orvanta::shell
