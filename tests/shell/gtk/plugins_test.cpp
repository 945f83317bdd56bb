// The plugins' command tables against the built-in capability. Nothing here
// opens a display: the tables are built and rows are run only up to answers
// that need no window.

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "shell/app_config.hpp"
#include "shell/capability.hpp"
#include "shell/gtk/core_plugins.hpp"
#include "shell/gtk/plugins/plugins.hpp"
#include "support/succeeded.hpp"

namespace orvanta::shell {
namespace {

// Plugins that carry out none of their allowed commands.
std::set<std::string> const UNSUPPORTED_PLUGINS = {"image", "menu", "resources", "tray"};

// Allowed commands of the other plugins that this shell does not carry out.
std::set<std::pair<std::string, std::string>> const UNSUPPORTED_COMMANDS = {
    {"app", "bundle_type"},           {"app", "register_listener"},
    {"app", "remove_listener"},       {"webview", "internal_toggle_devtools"},
    {"window", "activity_name"},      {"window", "available_monitors"},
    {"window", "current_monitor"},    {"window", "cursor_position"},
    {"window", "monitor_from_point"}, {"window", "primary_monitor"},
    {"window", "scene_identifier"},
};

// Builds a fresh set: six standalone plugins plus the core ones, each called by name.
std::vector<std::unique_ptr<Plugin>> all_plugins()
{
    std::vector<std::unique_ptr<Plugin>> plugins;
    for (auto* make : {opener_plugin, store_plugin, log_plugin, updater_plugin, process_plugin, dialog_plugin})
        plugins.push_back(make());
    // The core plugins are moved in, since they come as owning pointers.
    for (auto& plugin : core_plugins()) plugins.push_back(std::move(plugin));
    return plugins;
}

// Linear search by name; it returns the first match, or nullptr when no plugin has that name.
Plugin* find_plugin(std::vector<std::unique_ptr<Plugin>> const& plugins, std::string_view name)
{
    for (auto const& plugin : plugins)
        if (plugin->name() == name) return plugin.get();
    return nullptr;
}

CapabilityGate built_gate() { return test::value_of(build_app_config()).capability; }

TEST(PluginTables, EveryAllowedCommandHasAHandlerOrIsNotSupported)
{
    auto plugins = all_plugins();
    auto gate = built_gate();
    // This is the same count as in the capability tests, so both suites see the same gate.
    ASSERT_EQ(gate.allowed().size(), 124u);
    size_t handled = 0;
    for (auto const& [plugin_name, command] : gate.allowed()) {
        auto* plugin = find_plugin(plugins, plugin_name);
        // Even a plugin whose commands are all unsupported must exist, so that a call to it
        // reaches a not-supported answer.
        ASSERT_TRUE(plugin) << plugin_name;
        bool unsupported =
            UNSUPPORTED_PLUGINS.contains(plugin_name) || UNSUPPORTED_COMMANDS.contains({plugin_name, command});
        // Without a row the shell answers not_supported(plugin, command).
        EXPECT_EQ(plugin->table().find(command) == nullptr, unsupported) << plugin_name << "|" << command;
        handled += unsupported ? 0 : 1;
    }
    // That leaves 124 − 73 = 51 allowed pairs without a handler.
    EXPECT_EQ(handled, 73u);
    EXPECT_EQ(not_supported("tray", "new"), "plugin:tray|new is not supported by this shell");

    // No row serves a command the capability does not allow, and none is there twice.
    for (auto const& plugin : plugins) {
        // seen is reset for each plugin, so two plugins may share a command name.
        std::set<std::string_view> seen;
        for (auto const& row : plugin->table().rows()) {
            // A row outside the capability could never be reached, because the gate refuses the
            // call first.
            EXPECT_TRUE(gate.allows({std::string(plugin->name()), std::string(row.name)}))
                << plugin->name() << "|" << row.name;
            // insert reports false for a name already seen in this plugin's table.
            EXPECT_TRUE(seen.insert(row.name).second) << plugin->name() << "|" << row.name;
        }
    }
}

TEST(PluginTables, ArgumentsAndEarlyRefusalsAnswerTheirTexts)
{
    struct Case {
        std::string plugin;
        std::string command;
        ipc::Json args;
        bool ok;
        ipc::Json answer;
    };
    // None of these reaches the application: each answers before its body needs it.
    std::vector<Case> const cases = {
        {"event", "listen", ipc::Json::object(), false,
         "invalid args for command `plugin:event|listen`: missing field `event`"},
        {"event",
         "listen",
         {{"event", "a b"}, {"handler", 3}},
         false,
         "invalid event name `a b`: use letters, digits, -, /, : and _"},
        {"event", "listen", {{"event", "window:resized"}, {"handler", 3}}, true, 3},
        {"event",
         "unlisten",
         {{"event", "x"}, {"eventId", "1"}},
         false,
         "invalid args for command `plugin:event|unlisten`: invalid type: string \"1\", expected i64"},
        {"event",
         "emit_to",
         {{"target", "main"}, {"event", 5}},
         false,
         "invalid args for command `plugin:event|emit_to`: invalid type: integer `5`, expected a string"},
        {"log", "log", {{"level", 9}, {"message", "m"}}, false, "unknown log level 9"},
        {"log", "log", {{"message", "m"}}, false, "invalid args for command `plugin:log|log`: missing field `level`"},
        {"opener",
         "open_url",
         {{"url", "https://example.com"}, {"with", "browser"}},
         false,
         "opening with a chosen program is not supported"},
        {"opener", "open_url", ipc::Json::array({7}), false,
         "invalid args for command `plugin:opener|open_url`: invalid type: integer `7`, expected a string"},
        {"opener", "reveal_item_in_dir", {{"paths", ipc::Json::array()}}, false, "no path to reveal"},
        {"opener",
         "reveal_item_in_dir",
         {{"paths", {"relative/file"}}},
         false,
         "cannot reveal relative/file: not an existing absolute path"},
        {"dialog", "message", ipc::Json::object(), false,
         "invalid args for command `plugin:dialog|message`: missing field `message`"},
        {"dialog",
         "open",
         {{"multiple", "yes"}},
         false,
         "invalid args for command `plugin:dialog|open`: invalid type: string \"yes\", expected a boolean"},
        {"process",
         "exit",
         {{"code", "x"}},
         false,
         "invalid args for command `plugin:process|exit`: invalid type: string \"x\", expected i32"},
        {"updater", "download_and_install", ipc::Json::object(), false,
         "invalid args for command `plugin:updater|download_and_install`: missing field `rid`"},
        {"updater",
         "install",
         {{"rid", -1.5}},
         false,
         "invalid args for command `plugin:updater|install`: invalid type: floating point `-1.5`, expected i64"},
        {"store", "set", {{"rid", 1}}, false, "invalid args for command `plugin:store|set`: missing field `key`"},
        {"store", "load", "settings.json", false,
         "invalid args for command `plugin:store|load`: invalid type: string \"settings.json\", expected struct LoadArgs"},
    };
    auto plugins = all_plugins();
    for (auto const& c : cases) {
        auto* plugin = find_plugin(plugins, c.plugin);
        ASSERT_TRUE(plugin) << c.plugin;
        // Every case names a command that has a row, so the answer comes from its handler.
        auto const* row = plugin->table().find(c.command);
        ASSERT_TRUE(row) << c.command;
        std::vector<commands::Answer> answers;
        // The first argument is null, which these cases never reach; answers are gathered as they
        // arrive.
        row->run(nullptr, plugin->name(), c.args,
                 [&answers](commands::Answer answer) { answers.push_back(std::move(answer)); });
        // Each case answers exactly once, and does so before run returns.
        ASSERT_EQ(answers.size(), 1u) << c.plugin << "|" << c.command;
        EXPECT_EQ(answers[0].ok, c.ok) << c.plugin << "|" << c.command;
        // For a successful listen, the answer is the handler id passed in, here 3.
        EXPECT_EQ(answers[0].json(), c.answer) << c.plugin << "|" << c.command;
    }
}

}  // namespace
}  // namespace orvanta::shell
