#pragma once
// The shell's application: built from a builder that holds the plugins and
// the three hooks, it owns the web context, the window "main", the tray, the
// managed application state and the page bridge, and runs the main loop of a
// GtkApplication, so that a second launch on the session bus only brings the
// running window to the front. app.cpp holds the wiring and the life cycle;
// the bridge, the navigation policy, automation and benchmark mode are
// defined in files of those names, the page scheme and the restart in
// scheme.hpp and restart.hpp.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "commands/command.hpp"
#include "shell/app_config.hpp"
#include "shell/gtk/color_scheme.hpp"
#include "shell/gtk/courier.hpp"
#include "shell/gtk/gobject.hpp"
#include "shell/gtk/plugin.hpp"
#include "shell/gtk/restart.hpp"
#include "shell/gtk/window.hpp"
#include "shell/reload_notice.hpp"
#include "state.hpp"

namespace orvanta::shell {

class App;
class TrayIcon;

using SetupHook = Result<void> (*)(App&);
// Runs once this process is the program's one instance on the session bus,
// before the shell starts logging or builds anything.
using ClaimHook = Result<void> (*)();
// Answers whether it recognised the command; a recognised one answers through the responder.
// With `pieces`, a large list answer goes there in pieces before the responder's answer.
using InvokeHandler = bool (*)(App&, std::string_view name, commands::Payload payload, commands::Responder responder,
                               ipc::PieceSink pieces);

// Benchmarks only (benchmark.cpp): notes each main-loop turn over 20 ms in the file at `path`.
void start_stall_probe(char const* path);

// The event a page listens to for size changes of its window.
inline constexpr std::string_view EVENT_WINDOW_RESIZED = "window:resized";

class Builder {
public:
    Builder& plugin(std::unique_ptr<Plugin> plugin);
    // Runs once the main loop has started. Its error ends the process with
    // status 101, the error on standard error and, unless under automation,
    // in a dialog that waits for OK, headed in the seller's words, with the
    // reason and the data folder it concerns. The process lets go of its bus
    // name and its data folder before the dialog waits, and a termination
    // request ends it at once.
    Builder& setup(SetupHook hook);
    Builder& invoke_handler(InvokeHandler handler);
    Builder& on_window_event(WindowEventHandler handler);
    // Its error ends the process with status 1, the error on standard error
    // and, unless under automation, in a dialog that waits for OK.
    Builder& claim(ClaimHook hook);
    // Initialises GTK and registers the application on the session bus: when
    // another process already runs it, asks that one to show its window and
    // ends this process with status 0. Then runs the claim hook and
    // initialises the logging facility, the web context and the plugins.
    Result<std::unique_ptr<App>> build(AppConfig config);

private:
    std::vector<std::unique_ptr<Plugin>> m_plugins;
    SetupHook m_setup = nullptr;
    InvokeHandler m_invoke = nullptr;
    WindowEventHandler m_window_event = nullptr;
    ClaimHook m_claim = nullptr;
};

class App {
public:
    ~App();
    App(App const&) = delete;
    App& operator=(App const&) = delete;

    AppConfig const& config() const { return m_config; }

    // The window with this label, or nothing.
    Window* get_window(std::string_view label);

    // The managed application state, once the setup hook registered it.
    void manage(std::unique_ptr<AppState> state) { m_state = std::move(state); }
    AppState* state() const { return m_state.get(); }
    commands::Context command_context() const;

    // The per-user folders of the application; absent when they cannot be resolved.
    std::optional<std::filesystem::path> const& data_dir() const { return m_data_dir; }
    std::filesystem::path log_dir() const;
    std::filesystem::path const& executable_path() const { return m_launch.executable; }

    void set_tray(std::unique_ptr<TrayIcon> tray);
    TrayIcon* tray() const { return m_tray.get(); }

    // Runs the main loop; does not return: the process ends with the code of exit().
    [[noreturn]] void run();
    // Ends the main loop and the process with `code`.
    void exit(int code);
    // Starts the program again from the path recorded at start, once the
    // running command has finished or stopped at a batch boundary; answers
    // the reason when it could not (the commands then go on).
    std::string restart();

    // Sends an event or a channel message to the page of the window "main".
    void emit(std::string_view event, ipc::Json payload);
    void send_channel(int64_t channel, ipc::Json payload);

    // The pixbuf of the default window icon (absent when the build has none).
    GdkPixbuf* window_icon() const { return m_icon.get(); }

private:
    friend class Builder;
    App(AppConfig config, GRef<GtkApplication> application, std::vector<std::unique_ptr<Plugin>> plugins,
        SetupHook setup, InvokeHandler invoke, WindowEventHandler window_event);
    Result<void> initialise();
    void on_loop_ready();
    static void on_activate(GApplication*, App* self);
    static gboolean on_terminate(gpointer data);
    void create_main_window();

    // Bridge (bridge.cpp).
    void install_bridge();
    static gboolean on_script_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                                      App* self);
    void route(std::string const& cmd, ipc::Json args, Reply respond, ipc::PieceSink pieces = {});
    void route_plugin(PluginCommand const& command, ipc::Json const& args, Reply respond);
    void deliver(ipc::Json const& message);
    void deliver_piece(std::string const& id, std::string piece, ipc::PieceKind kind, std::function<void()> done);
    // The requests of the page whose answers may come in pieces, by request id.
    std::shared_ptr<Delivery> start_delivery(std::string const& id);
    void end_delivery(std::string const& id, std::shared_ptr<Delivery> const& delivery);
    // The page dropped the request, or the page itself is gone.
    void abandon_delivery(std::string const& id);
    void abandon_deliveries();

    // Navigation of the web view (navigation.cpp).
    void watch_navigation();
    static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                     App* self);
    static GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction* action, App* self);
    static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, App* self);
    static gboolean on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, App* self);

    // WebDriver automation (automation.cpp).
    void enable_automation();
    static void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, App* self);
    static WebKitWebView* on_automation_create_web_view(WebKitAutomationSession*, App* self);

    // Benchmark mode (benchmark.cpp): answers through `respond`, then ends the program.
    Reply exit_after_first_answer(Reply respond);

    AppConfig m_config;
    GRef<GtkApplication> m_application;
    std::vector<std::unique_ptr<Plugin>> m_plugins;
    SetupHook m_setup;
    InvokeHandler m_invoke;
    WindowEventHandler m_window_event;

    std::optional<std::filesystem::path> m_data_dir;
    LaunchCommand m_launch;
    std::string m_invoke_key;
    bool m_automation = false;
    // ORVANTA_BENCH=1: say when the first application command is answered, then exit.
    bool m_bench = false;
    int m_exit_code = 0;
    // Why the setup hook failed, said as the process ends: on standard
    // error, and in the dialog.
    struct SetupFailure {
        std::string said;
        std::string shown;
    };
    std::optional<SetupFailure> m_setup_failure;

    GRef<WebKitWebContext> m_context;
    GRef<WebKitUserContentManager> m_content;
    GRef<GdkPixbuf> m_icon;
    WebKitWebView* m_view = nullptr;  // owned by the window
    std::unique_ptr<Window> m_main;
    std::unique_ptr<TrayIcon> m_tray;
    std::unique_ptr<ColorSchemeWatcher> m_color_scheme;
    std::unique_ptr<AppState> m_state;
    std::vector<SignalConnection> m_signals;
    std::map<std::string, std::shared_ptr<Delivery>> m_deliveries;  // main thread only
    // Whether the page loaded anew after its web process ended tells the seller so.
    ReloadNotice m_reload_notice;
};

}  // namespace orvanta::shell
