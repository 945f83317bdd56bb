#include "shell/gtk/core_plugins.hpp"

#include <glib.h>

#include <filesystem>

#include "shell/gtk/app.hpp"
#include "shell/path_commands.hpp"

namespace orvanta::shell {

namespace {

using ipc::Json;

Json size_json(std::pair<int32_t, int32_t> size) { return {{"width", size.first}, {"height", size.second}}; }
Json position_json(std::pair<int32_t, int32_t> position) { return {{"x", position.first}, {"y", position.second}}; }

class WindowPlugin final : public Plugin {
public:
    std::string_view name() const override { return "window"; }

    bool handle(App& app, std::string_view command, Json const&, Reply reply) override
    {
        Window* window = app.get_window("main");
        if (!window) {
            reply(rejected("window not found"));
            return true;
        }
        auto const& config = app.config().window;
        auto answer = [&](Json value) { reply(resolved(std::move(value))); };
        if (command == "minimize") window->minimize(), answer(nullptr);
        else if (command == "maximize") window->maximize(), answer(nullptr);
        else if (command == "toggle_maximize" || command == "internal_toggle_maximize") window->toggle_maximize(), answer(nullptr);
        else if (command == "close") window->request_close(), answer(nullptr);
        else if (command == "hide") window->hide(), answer(nullptr);
        else if (command == "start_dragging") window->start_dragging(), answer(nullptr);
        else if (command == "is_maximized") answer(window->is_maximized());
        else if (command == "is_minimized") answer(window->is_minimized());
        else if (command == "is_visible") answer(window->is_visible());
        else if (command == "is_fullscreen") answer(window->is_fullscreen());
        else if (command == "is_focused") answer(window->is_focused());
        else if (command == "is_resizable") answer(window->is_resizable());
        else if (command == "is_decorated") answer(config.decorations);
        else if (command == "is_maximizable") answer(config.maximizable);
        else if (command == "is_minimizable") answer(config.minimizable);
        else if (command == "is_closable") answer(config.closable);
        else if (command == "is_always_on_top") answer(config.always_on_top);
        else if (command == "is_enabled") answer(true);
        else if (command == "title") answer(window->title());
        else if (command == "scale_factor") answer(window->scale_factor());
        else if (command == "inner_size" || command == "outer_size") answer(size_json(window->inner_size()));
        else if (command == "inner_position" || command == "outer_position") answer(position_json(window->outer_position()));
        else if (command == "theme") answer(prefers_dark() ? "dark" : "light");
        else if (command == "get_all_windows") answer(Json::array({window->label()}));
        else return false;
        return true;
    }

private:
    static bool prefers_dark()
    {
        gboolean dark = FALSE;
        if (auto* settings = gtk_settings_get_default()) g_object_get(settings, "gtk-application-prefer-dark-theme", &dark, nullptr);
        return dark;
    }
};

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
    if (name.empty()) return false;
    for (char c : name)
        if (!g_ascii_isalnum(c) && c != '-' && c != '/' && c != ':' && c != '_') return false;
    return true;
}

// Whether an emit_to target names the window "main" (or any window).
bool targets_main(Json const& target)
{
    if (target.is_string()) return target == "main";
    if (!target.is_object()) return false;
    auto kind = target.value("kind", std::string{});
    if (kind == "Any") return true;
    return target.value("label", std::string{}) == "main";
}

class EventPlugin final : public Plugin {
public:
    std::string_view name() const override { return "event"; }

    bool handle(App& app, std::string_view command, Json const& args, Reply reply) override
    {
        auto invalid_name = [&](std::string const& event) {
            reply(rejected(fmt::format("invalid event name `{}`: use letters, digits, -, /, : and _", event)));
        };
        if (command == "listen") {
            auto decoded = plugin_args<ListenArgs>(args, name(), command);
            if (!decoded) return reply(rejected(decoded.error())), true;
            if (!valid_event_name(decoded->event)) return invalid_name(decoded->event), true;
            reply(resolved(decoded->handler));
        } else if (command == "unlisten") {
            auto decoded = plugin_args<UnlistenArgs>(args, name(), command);
            if (!decoded) return reply(rejected(decoded.error())), true;
            reply(resolved());
        } else if (command == "emit") {
            auto decoded = plugin_args<EmitArgs>(args, name(), command);
            if (!decoded) return reply(rejected(decoded.error())), true;
            if (!valid_event_name(decoded->event)) return invalid_name(decoded->event), true;
            app.emit(decoded->event, decoded->payload.value_or(nullptr));
            reply(resolved());
        } else if (command == "emit_to") {
            auto decoded = plugin_args<EmitToArgs>(args, name(), command);
            if (!decoded) return reply(rejected(decoded.error())), true;
            if (!valid_event_name(decoded->event)) return invalid_name(decoded->event), true;
            if (targets_main(decoded->target)) app.emit(decoded->event, decoded->payload.value_or(nullptr));
            reply(resolved());
        } else {
            return false;
        }
        return true;
    }
};

class AppPlugin final : public Plugin {
public:
    std::string_view name() const override { return "app"; }

    bool handle(App& app, std::string_view command, Json const&, Reply reply) override
    {
        auto const& config = app.config();
        if (command == "version") reply(resolved(config.version));
        else if (command == "name") reply(resolved(config.product_name));
        else if (command == "identifier") reply(resolved(config.identifier));
        else if (command == "shell_version") reply(resolved(ORVANTA_VERSION));
        else if (command == "supports_multiple_windows") reply(resolved(false));
        else return false;
        return true;
    }
};

class PathPlugin final : public Plugin {
public:
    std::string_view name() const override { return "path"; }

    bool handle(App& app, std::string_view command, Json const& args, Reply reply) override
    {
        PathDirectories directories{app.data_dir(), app.log_dir(), app.config().identifier,
                                    app.executable_path().parent_path()};
        auto result = run_path_command(directories, command, args);
        if (!result) return false;
        reply(*result ? resolved(std::move(**result)) : rejected(result->error()));
        return true;
    }
};

class WebviewPlugin final : public Plugin {
public:
    std::string_view name() const override { return "webview"; }

    bool handle(App& app, std::string_view command, Json const&, Reply reply) override
    {
        Window* window = app.get_window("main");
        if (command == "get_all_webviews") reply(resolved(Json::array({"main"})));
        else if (command == "webview_position") reply(resolved(position_json({0, 0})));
        else if (command == "webview_size" && window) reply(resolved(size_json(window->inner_size())));
        else return false;
        return true;
    }
};

// A plugin whose allowed commands this shell does not carry out.
class UnsupportedPlugin final : public Plugin {
public:
    explicit UnsupportedPlugin(std::string name) : m_name(std::move(name)) {}
    std::string_view name() const override { return m_name; }
    bool handle(App&, std::string_view, Json const&, Reply) override { return false; }

private:
    std::string m_name;
};

}  // namespace

std::vector<std::unique_ptr<Plugin>> core_plugins()
{
    std::vector<std::unique_ptr<Plugin>> plugins;
    plugins.push_back(std::make_unique<WindowPlugin>());
    plugins.push_back(std::make_unique<EventPlugin>());
    plugins.push_back(std::make_unique<AppPlugin>());
    plugins.push_back(std::make_unique<PathPlugin>());
    plugins.push_back(std::make_unique<WebviewPlugin>());
    for (char const* name : {"image", "menu", "resources", "tray"})
        plugins.push_back(std::make_unique<UnsupportedPlugin>(name));
    return plugins;
}

}  // namespace orvanta::shell
