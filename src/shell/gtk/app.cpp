#include "shell/gtk/app.hpp"

#include <glib-unix.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include <fmt/core.h>

#include "codec.hpp"
#include "commands/dispatch.hpp"
#include "logging.hpp"
#include "paths.hpp"
#include "random.hpp"
#include "shell/assets.hpp"
#include "shell/bridge_protocol.hpp"
#include "shell/gtk/core_plugins.hpp"
#include "shell/gtk/main_thread.hpp"
#include "shell/gtk/tray.hpp"

namespace orvanta::shell {

namespace {

constexpr char const* SCHEME = "orvanta";
constexpr char const* SCHEME_ORIGIN = "orvanta://localhost";
// The program name GTK puts in the window's class ("orvanta", "Orvanta"),
// which the desktop entry's StartupWMClass names.
constexpr char const* PROGRAM_NAME = "orvanta";

// Calls the page's delivery function with the message as an argument, never as script text.
constexpr char const* DELIVER_BODY = "if (window.__ORVANTA__) window.__ORVANTA__.__deliver(message);";

std::filesystem::path read_executable_path()
{
    std::error_code error;
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : path;
}

bool env_is_one(char const* name)
{
    char const* value = std::getenv(name);
    return value && std::string_view(value) == "1";
}

std::vector<std::string> read_arguments()
{
    std::ifstream file("/proc/self/cmdline", std::ios::binary);
    std::string all(std::istreambuf_iterator<char>(file), {});
    std::vector<std::string> arguments;
    size_t start = 0;
    while (start < all.size()) {
        auto end = all.find('\0', start);
        if (end == std::string::npos) end = all.size();
        arguments.push_back(all.substr(start, end - start));
        start = end + 1;
    }
    return arguments;
}

// The reply of one posted message; it must be answered exactly once, on the main thread.
struct PendingReply {
    PendingReply(WebKitScriptMessageReply* message, GRef<JSCContext> owner)
        : reply(webkit_script_message_reply_ref(message))
        , context(std::move(owner))
    {
    }
    PendingReply(PendingReply const&) = delete;
    PendingReply& operator=(PendingReply const&) = delete;
    ~PendingReply() { webkit_script_message_reply_unref(reply); }

    WebKitScriptMessageReply* reply;
    GRef<JSCContext> context;
};

void send_reply(std::shared_ptr<PendingReply> const& pending, commands::Answer answer)
{
    // The reply text is handed to WebKit as it is, without a copy of our own;
    // reading it from bytes of known size is also quicker for large answers
    // than from a C string.
    auto* text = new std::string(bridge_reply(std::move(answer)));
    GBytes* bytes = g_bytes_new_with_free_func(text->data(), text->size(),
                                               [](gpointer owned) { delete static_cast<std::string*>(owned); }, text);
    GRef<JSCValue> value = GRef<JSCValue>::adopt(jsc_value_new_string_from_bytes(pending->context.get(), bytes));
    g_bytes_unref(bytes);
    webkit_script_message_reply_return_value(pending->reply, value.get());
}

}  // namespace

// ---- Builder ---------------------------------------------------------------

Builder& Builder::plugin(std::unique_ptr<Plugin> plugin)
{
    m_plugins.push_back(std::move(plugin));
    return *this;
}

Builder& Builder::setup(SetupHook hook)
{
    m_setup = hook;
    return *this;
}

Builder& Builder::invoke_handler(InvokeHandler handler)
{
    m_invoke = handler;
    return *this;
}

Builder& Builder::on_window_event(WindowEventHandler handler)
{
    m_window_event = handler;
    return *this;
}

Builder& Builder::claim(ClaimHook hook)
{
    m_claim = hook;
    return *this;
}

Result<std::unique_ptr<App>> Builder::build(AppConfig config)
{
    g_set_prgname(PROGRAM_NAME);
    if (!gtk_init_check(nullptr, nullptr)) return fail(AppError::custom("failed to initialise GTK: cannot open the display"));

    // Under automation every launch must be the driver's own process, so the
    // test harness's many launches on one bus never hand over to each other.
    auto flags = env_is_one("ORVANTA_AUTOMATION") ? G_APPLICATION_NON_UNIQUE : G_APPLICATION_DEFAULT_FLAGS;
    auto application = GRef<GtkApplication>::adopt(gtk_application_new(config.identifier.c_str(), flags));
    GError* raw = nullptr;
    // Without a session bus this succeeds as a lone instance; the claim hook still guards the data.
    if (!g_application_register(G_APPLICATION(application.get()), nullptr, &raw)) {
        GErrorPtr error(raw);
        return fail(AppError::custom(fmt::format("failed to register the application: {}", error_text(error.get()))));
    }
    if (g_application_get_is_remote(G_APPLICATION(application.get()))) {
        g_application_activate(G_APPLICATION(application.get()));
        if (auto* bus = g_application_get_dbus_connection(G_APPLICATION(application.get())))
            g_dbus_connection_flush_sync(bus, nullptr, nullptr);
        std::fflush(stdout);
        ::_exit(0);
    }
    if (m_claim) {
        if (auto claimed = m_claim(); !claimed) {
            fmt::print(stderr, "orvanta: {}\n", claimed.error().display());
            std::fflush(stderr);
            ::_exit(1);
        }
    }

    for (auto& plugin : core_plugins()) m_plugins.push_back(std::move(plugin));
    std::unique_ptr<App> app(
        new App(std::move(config), std::move(application), std::move(m_plugins), m_setup, m_invoke, m_window_event));
    TRY_VOID(app->initialise());
    return app;
}

// ---- App -------------------------------------------------------------------

App::App(AppConfig config, GRef<GtkApplication> application, std::vector<std::unique_ptr<Plugin>> plugins,
         SetupHook setup, InvokeHandler invoke, WindowEventHandler window_event)
    : m_config(std::move(config)), m_application(std::move(application)), m_plugins(std::move(plugins)),
      m_setup(setup), m_invoke(invoke), m_window_event(window_event)
{
}

App::~App()
{
    m_signals.clear();
    m_tray.reset();
    m_main.reset();
}

std::filesystem::path App::log_dir() const { return m_data_dir ? *m_data_dir / "logs" : std::filesystem::path(); }

Result<void> App::initialise()
{
    if (auto dir = resolve_data_dir()) m_data_dir = *dir;
    // From here on the logging facility writes to standard output and its file.
    if (m_data_dir) log::init(log_dir());
    m_executable = read_executable_path();
    m_arguments = read_arguments();
    auto key = random_bytes(16);
    m_invoke_key = base64_encode(std::span<uint8_t const>(key));
    m_automation = env_is_one("ORVANTA_AUTOMATION");
    m_bench = env_is_one("ORVANTA_BENCH");
    // A termination request ends the program as its quit item does; it waits
    // for the loop, so one that comes during start-up is not lost.
    g_unix_signal_add(SIGTERM, on_terminate, this);
    g_unix_signal_add(SIGINT, on_terminate, this);

    m_color_scheme = ColorSchemeWatcher::start();

    if (m_config.window_icon) {
        GBytes* bytes = g_bytes_new(m_config.window_icon->data(), m_config.window_icon->size());
        m_icon = GRef<GdkPixbuf>::adopt(gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, WINDOW_ICON_SIZE,
                                                                   WINDOW_ICON_SIZE, WINDOW_ICON_SIZE * 4));
        g_bytes_unref(bytes);
    }

    m_context = GRef<WebKitWebContext>::adopt(webkit_web_context_new());
    webkit_web_context_register_uri_scheme(m_context.get(), SCHEME, on_scheme_request, this, nullptr);
    auto* security = webkit_web_context_get_security_manager(m_context.get());
    webkit_security_manager_register_uri_scheme_as_secure(security, SCHEME);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, SCHEME);
    if (m_automation) {
        webkit_web_context_set_automation_allowed(m_context.get(), TRUE);
        m_signals.push_back(connect_signal(m_context.get(), "automation-started", on_automation_started, this));
    }

    m_content = GRef<WebKitUserContentManager>::adopt(webkit_user_content_manager_new());
    std::string handler_name(MESSAGE_HANDLER);
    webkit_user_content_manager_register_script_message_handler_with_reply(m_content.get(), handler_name.c_str(), nullptr);
    m_signals.push_back(connect_signal(m_content.get(), ("script-message-with-reply-received::" + handler_name).c_str(),
                                       on_script_message, this));

    std::vector<std::string_view> scripts;
    for (auto const& plugin : m_plugins)
        if (!plugin->page_script().empty()) scripts.push_back(plugin->page_script());
    auto source = bridge_script(m_invoke_key, trusted_origin(), scripts);
    // Our pages only: the allow list matches the origin's host (ports are not part of the pattern).
    auto origin = trusted_origin();
    auto scheme_end = origin.find("://");
    auto host_start = scheme_end + 3;
    auto host = origin.substr(host_start, origin.find(':', host_start) - host_start);
    std::string pattern = origin.substr(0, host_start) + host + "/*";
    char const* allow_list[] = {pattern.c_str(), nullptr};
    WebKitUserScript* script = webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list, nullptr);
    webkit_user_content_manager_add_script(m_content.get(), script);
    webkit_user_script_unref(script);

    for (auto& plugin : m_plugins) TRY_VOID(plugin->init(*this));
    return {};
}

std::string App::page_url() const
{
    if (m_config.page_source == PageSource::DevServer) return m_config.dev_url;
    return fmt::format("{}/{}", SCHEME_ORIGIN, m_config.window.url);
}

std::string App::trusted_origin() const
{
    if (m_config.page_source == PageSource::DevServer) return url_origin(m_config.dev_url).value_or(SCHEME_ORIGIN);
    return SCHEME_ORIGIN;
}

bool App::is_trusted_url(char const* uri) const
{
    if (!uri) return false;
    auto origin = url_origin(uri);
    return origin && *origin == trusted_origin();
}

Window* App::get_window(std::string_view label)
{
    if (m_main && m_main->label() == label) return m_main.get();
    return nullptr;
}

commands::Context App::command_context() const
{
    return commands::Context{m_state.get(), commands::AppHandle{m_data_dir}};
}

void App::set_tray(std::unique_ptr<TrayIcon> tray) { m_tray = std::move(tray); }

void App::create_main_window()
{
    m_view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", m_context.get(), "user-content-manager",
                                          m_content.get(), "is-controlled-by-automation", m_automation, nullptr));
    auto* settings = webkit_web_view_get_settings(m_view);
    webkit_settings_set_enable_developer_extras(settings, m_config.page_source == PageSource::DevServer);
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    m_signals.push_back(connect_signal(m_view, "decide-policy", on_decide_policy, this));
    m_signals.push_back(connect_signal(m_view, "create", on_create, this));
    m_signals.push_back(connect_signal(m_view, "web-process-terminated", on_web_process_terminated, this));
    m_main = std::make_unique<Window>(*this, m_config.window, m_view, m_icon.get(), m_window_event,
                                      [this](Window&, WindowEvent const& event) {
                                          if (event.kind() == WindowEventKind::Resized)
                                              emit(EVENT_WINDOW_RESIZED, {{"width", event.width()}, {"height", event.height()}});
                                      });
    gtk_window_set_application(m_main->gtk_window(), m_application.get());
}

void App::on_loop_ready()
{
    create_main_window();
    if (m_setup) {
        auto result = m_setup(*this);
        if (!result) {
            fmt::print(stderr, "orvanta: error while running the application: Failed to setup app: "
                               "error encountered during setup hook: {}\n",
                       result.error().display());
            std::fflush(stderr);
            exit(101);
            return;
        }
    }
    webkit_web_view_load_uri(m_view, page_url().c_str());
}

void App::on_activate(GApplication*, App* self)
{
    // The first activation is this launch itself; the window comes with the
    // loop. Later ones are other launches asking for the running window.
    if (!self->m_main) return;
    self->m_main->unminimize();
    self->m_main->show();
    self->m_main->focus();
}

gboolean App::on_terminate(gpointer self)
{
    static_cast<App*>(self)->exit(0);
    return G_SOURCE_CONTINUE;
}

void App::run()
{
    g_idle_add_full(
        G_PRIORITY_HIGH,
        [](gpointer self) -> gboolean {
            static_cast<App*>(self)->on_loop_ready();
            return G_SOURCE_REMOVE;
        },
        this, nullptr);
    auto* application = G_APPLICATION(m_application.get());
    m_signals.push_back(connect_signal(application, "activate", on_activate, this));
    // The loop lives until an exit is requested, also while the window is hidden.
    g_application_hold(application);
    g_application_run(application, 0, nullptr);
    int code = m_exit_code;
    // Close the tray, the window and the database cleanly, then end the
    // process without running static destructors under live worker threads.
    m_tray.reset();
    m_main.reset();
    commands::stop_database_worker();  // no command may still be using the state below
    m_state.reset();
    std::fflush(stdout);
    std::fflush(stderr);
    ::_exit(code);
}

void App::exit(int code)
{
    m_exit_code = code;
    g_application_quit(G_APPLICATION(m_application.get()));
}

std::string App::restart()
{
    if (m_executable.empty()) return "restart failed: the program path is unknown";
    std::vector<char*> argv;
    std::string program = m_executable.string();
    argv.push_back(program.data());
    for (size_t i = 1; i < m_arguments.size(); ++i) argv.push_back(m_arguments[i].data());
    argv.push_back(nullptr);
    // The program's name on the session bus goes first, so the new image
    // becomes the running instance instead of handing over to this one.
    if (auto* bus = g_application_get_dbus_connection(G_APPLICATION(m_application.get()))) {
        GVariant* answer = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                       "org.freedesktop.DBus", "ReleaseName",
                                                       g_variant_new("(s)", m_config.identifier.c_str()),
                                                       G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
        if (answer) g_variant_unref(answer);
    }
    std::fflush(stdout);
    std::fflush(stderr);
    ::execv(program.c_str(), argv.data());
    return fmt::format("restart failed: {}", std::strerror(errno));
}

void App::emit(std::string_view event, ipc::Json payload) { deliver(event_message(event, std::move(payload))); }

void App::send_channel(int64_t channel, ipc::Json payload) { deliver(channel_message(channel, std::move(payload))); }

void App::deliver(ipc::Json const& message)
{
    if (!m_view || !is_trusted_url(webkit_web_view_get_uri(m_view))) return;
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&builder, "{sv}", "message", g_variant_new_string(json_text(message).c_str()));
    webkit_web_view_call_async_javascript_function(m_view, DELIVER_BODY, -1, g_variant_builder_end(&builder), nullptr,
                                                   nullptr, nullptr, nullptr, nullptr);
}

// ---- Bridge ----------------------------------------------------------------

gboolean App::on_script_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, App* self)
{
    auto pending = std::make_shared<PendingReply>(reply, GRef<JSCContext>::retain(jsc_value_get_context(value)));
    Reply respond = [pending](commands::Answer answer) {
        if (on_main_thread()) send_reply(pending, std::move(answer));
        else post_to_main([pending, answer = std::move(answer)]() mutable { send_reply(pending, std::move(answer)); });
    };
    try {
        if (!self->m_view || !self->is_trusted_url(webkit_web_view_get_uri(self->m_view))) {
            respond(rejected("IPC message refused: the page is not of the application's origin"));
            return TRUE;
        }
        if (!jsc_value_is_string(value)) {
            respond(rejected("malformed IPC message: not a text"));
            return TRUE;
        }
        GText text(jsc_value_to_string(value));
        auto request = parse_bridge_request(text.get());
        if (!request) {
            respond(rejected(request.error()));
            return TRUE;
        }
        if (request->key != self->m_invoke_key) {
            respond(rejected("IPC message refused: invalid invoke key"));
            return TRUE;
        }
        self->route(request->cmd, std::move(request->args), respond);
    } catch (std::exception const& e) {
        respond(rejected(fmt::format("IPC failure: {}", e.what())));
    } catch (...) {
        respond(rejected("IPC failure"));
    }
    return TRUE;
}

void App::route(std::string const& cmd, ipc::Json args, Reply respond)
{
    if (auto plugin = parse_plugin_command(cmd)) return route_plugin(*plugin, args, std::move(respond));
    if (m_bench) {
        respond = [this, respond = std::move(respond)](commands::Answer answer) {
            respond(std::move(answer));
            fmt::print("orvanta-bench: first invoke answered\n");
            std::fflush(stdout);
            post_to_main([this] { exit(0); });
        };
    }
    if (m_invoke && m_invoke(*this, cmd, commands::Payload{std::move(args)}, respond)) return;
    respond(rejected(fmt::format("Command {} not found", cmd)));
}

void App::route_plugin(PluginCommand const& command, ipc::Json const& args, Reply respond)
{
    if (!m_config.capability.allows(command)) return respond(rejected(CapabilityGate::refusal(command)));
    for (auto& plugin : m_plugins)
        if (plugin->name() == command.plugin) {
            if (plugin->handle(*this, command.command, args, respond)) return;
            break;
        }
    respond(rejected(not_supported(command.plugin, command.command)));
}

// ---- Assets, navigation, automation -----------------------------------------

void App::on_scheme_request(WebKitURISchemeRequest* request, gpointer data)
{
    auto* self = static_cast<App*>(data);
    char const* uri = webkit_uri_scheme_request_get_uri(request);
    auto origin = uri ? url_origin(uri) : std::nullopt;
    Asset const* asset = origin && *origin == SCHEME_ORIGIN
                             ? find_asset(embedded_assets(), webkit_uri_scheme_request_get_path(request))
                             : nullptr;
    auto bytes = asset ? asset_bytes(*asset) : Result<std::string>(fail(AppError::not_found("asset")));
    if (!bytes) {
        if (asset) log::target(log::TARGET_LIB).error("asset {}: {}", asset->path, bytes.error().text());
        GErrorPtr error(g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found: %s", uri ? uri : ""));
        webkit_uri_scheme_request_finish_error(request, error.get());
        return;
    }
    (void)self;
    auto* owned = new std::string(std::move(*bytes));
    GBytes* body = g_bytes_new_with_free_func(owned->data(), owned->size(),
                                              [](gpointer text) { delete static_cast<std::string*>(text); }, owned);
    GRef<GInputStream> stream = GRef<GInputStream>::adopt(g_memory_input_stream_new_from_bytes(body));
    GRef<WebKitURISchemeResponse> response =
        GRef<WebKitURISchemeResponse>::adopt(webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(g_bytes_get_size(body))));
    g_bytes_unref(body);
    std::string mime(asset->mime);
    webkit_uri_scheme_response_set_content_type(response.get(), mime.c_str());
    webkit_uri_scheme_response_set_status(response.get(), 200, "OK");
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Access-Control-Allow-Origin", SCHEME_ORIGIN);
    soup_message_headers_append(headers, "Content-Type", mime.c_str());
    webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes ownership
    webkit_uri_scheme_request_finish_with_response(request, response.get());
}

namespace {

// Hands an http(s) address the user clicked to the desktop's launcher.
void open_externally(char const* uri)
{
    auto scheme = uri ? std::string_view(uri) : std::string_view();
    if (!scheme.starts_with("http://") && !scheme.starts_with("https://")) return;
    g_app_info_launch_default_for_uri_async(uri, nullptr, nullptr, nullptr, nullptr);
}

bool is_blank(char const* uri) { return uri && (std::string_view(uri) == "about:blank" || std::string_view(uri) == "about:srcdoc"); }

}  // namespace

gboolean App::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, App* self)
{
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
        return FALSE;
    auto* action = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    char const* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && (self->is_trusted_url(uri) || is_blank(uri))) {
        webkit_policy_decision_use(decision);
        return TRUE;
    }
    if (webkit_navigation_action_is_user_gesture(action)) open_externally(uri);
    webkit_policy_decision_ignore(decision);
    return TRUE;
}

GtkWidget* App::on_create(WebKitWebView*, WebKitNavigationAction* action, App*)
{
    if (webkit_navigation_action_is_user_gesture(action))
        open_externally(webkit_uri_request_get_uri(webkit_navigation_action_get_request(action)));
    return nullptr;  // the program has one window
}

void App::on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, App* self)
{
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, self->m_config.product_name.c_str());
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    // The session lives as long as the context keeps it; the handler needs no disconnection of its own.
    g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_create_web_view), self);
}

WebKitWebView* App::on_automation_create_web_view(WebKitAutomationSession*, App* self) { return self->m_view; }

gboolean App::on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, App*)
{
    log::target(log::TARGET_LIB).error("web process terminated (reason {}); reloading the page", static_cast<int>(reason));
    webkit_web_view_reload(view);
    return FALSE;
}

}  // namespace orvanta::shell
