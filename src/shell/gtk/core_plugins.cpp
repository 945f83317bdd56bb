/*
 * Builds the shell's built-in plugins, each a name with a table of command rows. The window
 * commands all act on the window labelled "main", and WindowPlugin's unavailable() refuses them
 * when that window is absent. The event commands check event names before emitting through App,
 * and emit_to only emits for targets that mean "main". The path rows wrap the shared path commands
 * and supply the App's folders on each call. The last four plugins are created with a name only.
 */
#include "shell/gtk/core_plugins.hpp"

#include <glib.h>

#include <expected>
#include <filesystem>
#include <optional>
#include <string>

#include "shell/gtk/app.hpp"
#include "shell/path_commands.hpp"

namespace orvanta::shell {

namespace {

using ipc::Json;

// Size answers look like {"width":800,"height":600}; positions use the keys x and y.
Json size_json(std::pair<int32_t, int32_t> size) { return {{"width", size.first}, {"height", size.second}}; }
Json position_json(std::pair<int32_t, int32_t> position) { return {{"x", position.first}, {"y", position.second}}; }

// Every command of the window plugin is refused while the window is missing,
// so its bodies always find it.
Window& main_window(App& app) { return *app.get_window("main"); }

// Reads the same GTK property that ColorSchemeWatcher sets, so "theme" follows the portal's value
// once it has been applied.
bool prefers_dark()
{
    gboolean dark = FALSE;
    if (auto* settings = gtk_settings_get_default())
        g_object_get(settings, "gtk-application-prefer-dark-theme", &dark, nullptr);
    // Stays FALSE when no default settings object exists, so the theme then reads as light.
    return dark;
}

void toggle_maximize(App& app) { main_window(app).toggle_maximize(); }
Json inner_size(App& app) { return size_json(main_window(app).inner_size()); }
Json outer_position(App& app) { return position_json(main_window(app).outer_position()); }

// outer_size gives the same answer as inner_size, and inner_position the same as outer_position.
// The is_decorated through is_always_on_top rows answer from the configuration, not from the
// window's current state.
std::vector<PluginCommandRow> window_commands()
{
    return {
        row("minimize", [](App& app) { main_window(app).minimize(); }),
        row("maximize", [](App& app) { main_window(app).maximize(); }),
        row("toggle_maximize", toggle_maximize),
        row("internal_toggle_maximize", toggle_maximize),
        row("close", [](App& app) { main_window(app).request_close(); }),
        row("hide", [](App& app) { main_window(app).hide(); }),
        row("start_dragging", [](App& app) { main_window(app).start_dragging(); }),
        row("is_maximized", [](App& app) { return main_window(app).is_maximized(); }),
        row("is_minimized", [](App& app) { return main_window(app).is_minimized(); }),
        row("is_visible", [](App& app) { return main_window(app).is_visible(); }),
        row("is_fullscreen", [](App& app) { return main_window(app).is_fullscreen(); }),
        row("is_focused", [](App& app) { return main_window(app).is_focused(); }),
        row("is_resizable", [](App& app) { return main_window(app).is_resizable(); }),
        row("is_decorated", [](App& app) { return app.config().window.decorations; }),
        row("is_maximizable", [](App& app) { return app.config().window.maximizable; }),
        row("is_minimizable", [](App& app) { return app.config().window.minimizable; }),
        row("is_closable", [](App& app) { return app.config().window.closable; }),
        row("is_always_on_top", [](App& app) { return app.config().window.always_on_top; }),
        row("is_enabled", [] { return true; }),
        row("title", [](App& app) { return main_window(app).title(); }),
        row("scale_factor", [](App& app) { return main_window(app).scale_factor(); }),
        row("inner_size", inner_size),
        row("outer_size", inner_size),
        row("inner_position", outer_position),
        row("outer_position", outer_position),
        row("theme", [] { return prefers_dark() ? "dark" : "light"; }),
        row("get_all_windows", [](App& app) { return Json::array({main_window(app).label()}); }),
    };
}

class WindowPlugin final : public Plugin {
public:
    WindowPlugin() : Plugin("window", window_commands()) {}

protected:
    // Returns no message while the window "main" exists, and the text "window not found"
    // otherwise.
    std::optional<std::string> unavailable(App& app) const override
    {
        if (app.get_window("main")) return std::nullopt;
        return "window not found";
    }
};

// ORVANTA_RECORD below binds each field to its JSON key. The one case change is
// UnlistenArgs::event_id, read from "eventId".
struct ListenArgs {
    std::string event;
    int64_t handler = 0;
};
struct UnlistenArgs {
    std::string event;
    int64_t event_id = 0;
};
struct EmitArgs {
    std::string event;
    std::optional<Json> payload;
};
struct EmitToArgs {
    Json target;
    std::string event;
    std::optional<Json> payload;
};

}  // namespace
}  // namespace orvanta::shell

ORVANTA_RECORD(orvanta::shell::ListenArgs, orvanta::ipc::field("event", &orvanta::shell::ListenArgs::event),
               orvanta::ipc::field("handler", &orvanta::shell::ListenArgs::handler));
ORVANTA_RECORD(orvanta::shell::UnlistenArgs, orvanta::ipc::field("event", &orvanta::shell::UnlistenArgs::event),
               orvanta::ipc::field("eventId", &orvanta::shell::UnlistenArgs::event_id));
ORVANTA_RECORD(orvanta::shell::EmitArgs, orvanta::ipc::field("event", &orvanta::shell::EmitArgs::event),
               orvanta::ipc::field("payload", &orvanta::shell::EmitArgs::payload));
ORVANTA_RECORD(orvanta::shell::EmitToArgs, orvanta::ipc::field("target", &orvanta::shell::EmitToArgs::target),
               orvanta::ipc::field("event", &orvanta::shell::EmitToArgs::event),
               orvanta::ipc::field("payload", &orvanta::shell::EmitToArgs::payload));

namespace orvanta::shell {
namespace {

// Event names: letters, digits, "-", "/", ":" and "_".
bool valid_event_name(std::string_view name)
{
    // An empty name is refused.
    if (name.empty()) return false;
    // g_ascii_isalnum accepts only ASCII, so "app:ready" and "a/b-c_1" pass, while "a b" or any
    // non-ASCII byte fails.
    for (char c : name)
        if (!g_ascii_isalnum(c) && c != '-' && c != '/' && c != ':' && c != '_') return false;
    return true;
}

// Whether an emit_to target names the window "main" (or any window).
bool targets_main(Json const& target)
{
    // A plain string target must equal "main".
    if (target.is_string()) return target == "main";
    if (!target.is_object()) return false;
    // value() with a default lets a target that lacks the key compare as an empty string, not
    // fail. For example, {"kind":"Any"} is true, and {"label":"main"} is true.
    auto kind = target.value("kind", std::string{});
    if (kind == "Any") return true;
    return target.value("label", std::string{}) == "main";
}

std::expected<void, std::string> check_event_name(std::string const& event)
{
    if (valid_event_name(event)) return {};
    return std::unexpected(fmt::format("invalid event name `{}`: use letters, digits, -, /, : and _", event));
}

std::vector<PluginCommandRow> event_commands()
{
    return {
        row("listen",
            [](ListenArgs a) -> std::expected<int64_t, std::string> {
                // Returns the page's handler number unchanged as the listen id. Nothing is
                // registered at this point.
                if (auto valid = check_event_name(a.event); !valid) return std::unexpected(valid.error());
                return a.handler;
            }),
        row("unlisten", [](UnlistenArgs) {}),
        row("emit",
            [](App& app, EmitArgs a) -> std::expected<void, std::string> {
                if (auto valid = check_event_name(a.event); !valid) return valid;
                // A missing payload is emitted as JSON null.
                app.emit(a.event, a.payload.value_or(nullptr));
                return {};
            }),
        row("emit_to",
            [](App& app, EmitToArgs a) -> std::expected<void, std::string> {
                if (auto valid = check_event_name(a.event); !valid) return valid;
                // Any other target succeeds without emitting anything.
                if (targets_main(a.target)) app.emit(a.event, a.payload.value_or(nullptr));
                return {};
            }),
    };
}

std::vector<PluginCommandRow> app_commands()
{
    return {
        row("version", [](App& app) { return app.config().version; }),
        row("name", [](App& app) { return app.config().product_name; }),
        row("identifier", [](App& app) { return app.config().identifier; }),
        row("shell_version", [] { return ORVANTA_VERSION; }),
        row("supports_multiple_windows", [] { return false; }),
    };
}

// Filled in order: data folder, log folder, identifier, and the folder holding the executable.
PathDirectories directories_of(App& app)
{
    return {app.data_dir(), app.log_dir(), app.config().identifier, app.executable_path().parent_path()};
}

// The path commands run in the application's folders.
std::vector<PluginCommandRow> path_rows()
{
    std::vector<PluginCommandRow> rows;
    for (auto const& path_row : path_commands().rows())
        rows.push_back({path_row.name, [&path_row](App* app, std::string_view plugin, Json const& args, Reply reply) {
                            // Built again on each call from the App, so the path command sees the
                            // App's folders as they are at that moment.
                            auto const directories = directories_of(*app);
                            path_row.run(&directories, plugin, args, std::move(reply));
                        }});
    return rows;
}

std::vector<PluginCommandRow> webview_commands()
{
    return {
        row("get_all_webviews", [] { return Json::array({"main"}); }),
        row("webview_position",
            [] {
                // Always answers the origin {"x":0,"y":0}.
                return position_json({0, 0});
            }),
        row("webview_size",
            [](App& app) {
                Window* window = app.get_window("main");
                // Rejected as not supported when the window "main" is absent; otherwise answers
                // the window's inner size.
                if (!window) return rejected(not_supported("webview", "webview_size"));
                return resolved(size_json(window->inner_size()));
            }),
    };
}

}  // namespace

std::vector<std::unique_ptr<Plugin>> core_plugins()
{
    std::vector<std::unique_ptr<Plugin>> plugins;
    plugins.push_back(std::make_unique<WindowPlugin>());
    plugins.push_back(std::make_unique<Plugin>("event", event_commands()));
    plugins.push_back(std::make_unique<Plugin>("app", app_commands()));
    plugins.push_back(std::make_unique<Plugin>("path", path_rows()));
    // The five plugins that carry commands are added first, then the four that have a name only.
    plugins.push_back(std::make_unique<Plugin>("webview", webview_commands()));
    // Their allowed commands are answered as not supported.
    for (std::string_view name : {"image", "menu", "resources", "tray"})
        plugins.push_back(std::make_unique<Plugin>(name));
    return plugins;
}

}  // namespace orvanta::shell
