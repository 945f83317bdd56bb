/*
 * Tests the CapabilityGate that the application config builds. The tests check which plugin
 * commands the gate allows and how a refusal reads. They check how parse_plugin_command splits a
 * "plugin:NAME|COMMAND" name, giving nothing for other names. They check which capability JSON
 * from_json refuses.
 */
#include "shell/capability.hpp"

#include <gtest/gtest.h>

#include "shell/app_config.hpp"
#include "support/succeeded.hpp"

namespace orvanta::shell {
namespace {

// Builds the whole application config; test::value_of unwraps its successful result.
CapabilityGate built_gate() { return test::value_of(build_app_config()).capability; }

TEST(CapabilityGate, AllowsExactlyTheConfiguredPluginCommands)
{
    auto gate = built_gate();
    // The gate holds 124 plugin and command pairs in all.
    EXPECT_EQ(gate.size(), 124u);
    for (auto const* name : {"plugin:window|close", "plugin:window|minimize", "plugin:window|toggle_maximize",
                             "plugin:window|start_dragging", "plugin:window|is_maximized", "plugin:event|listen",
                             "plugin:app|version", "plugin:opener|open_url", "plugin:dialog|message",
                             "plugin:process|restart", "plugin:updater|download_and_install", "plugin:store|load",
                             "plugin:log|log", "plugin:path|resolve_directory"})
        EXPECT_TRUE(gate.allows(*parse_plugin_command(name))) << name;
}

TEST(CapabilityGate, RefusesEverythingElse)
{
    auto gate = built_gate();
    // Matching is exact: a command the plugin lacks, a missing command, an empty plugin, or an
    // uppercase plugin name is refused.
    for (auto const* name : {"plugin:window|show", "plugin:window|unminimize", "plugin:window|set_focus",
                             "plugin:window|set_title", "plugin:dialog|confirm", "plugin:shell|execute",
                             "plugin:fs|read_file", "plugin:window", "plugin:|close", "plugin:WINDOW|close"})
        EXPECT_FALSE(gate.allows(*parse_plugin_command(name))) << name;
    // A refusal names the command and the window whose capability lacks it.
    EXPECT_EQ(CapabilityGate::refusal({"window", "show"}),
              "window.show not allowed: the capability of window `main` does not grant `plugin:window|show`");
}

TEST(CapabilityGate, ApplicationCommandsAreNotPluginCommands)
{
    // Names without the prefix go to the command handler and bypass the gate.
    for (auto const* name : {"get_current_role", "list_stores", "plugin_list", "Plugin:window|close", ""})
        EXPECT_FALSE(parse_plugin_command(name)) << name;
    EXPECT_EQ(parse_plugin_command("plugin:store|get"), (PluginCommand{"store", "get"}));
    // Without '|', the whole rest becomes the plugin and the command is empty.
    EXPECT_EQ(parse_plugin_command("plugin:window"), (PluginCommand{"window", ""}));
}

TEST(CapabilityGate, RejectsMalformedCapabilityFiles)
{
    // A file with no "allow" member is refused.
    EXPECT_FALSE(CapabilityGate::from_json(ipc::Json::object()));
    // A plugin whose commands are a string rather than a list is refused, as are an empty command
    // name and a non-text one.
    EXPECT_FALSE(CapabilityGate::from_json({{"allow", {{"window", "close"}}}}));
    EXPECT_FALSE(CapabilityGate::from_json({{"allow", {{"window", {""}}}}}));
    EXPECT_FALSE(CapabilityGate::from_json({{"allow", {{"window", {1}}}}}));
}

}  // namespace
}  // namespace orvanta::shell
