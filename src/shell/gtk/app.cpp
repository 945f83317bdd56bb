#include "shell/gtk/app.hpp"

#include <glib-unix.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include <fmt/core.h>

#include "commands/dispatch.hpp"
#include "logging.hpp"
#include "paths.hpp"
#include "setup.hpp"
#include "shell/gtk/core_plugins.hpp"
#include "shell/gtk/scheme.hpp"
#include "shell/gtk/tray.hpp"
#include "shell/paint_policy.hpp"
#include "util/codec.hpp"
#include "util/random.hpp"

namespace orvanta::shell {

namespace {

// The program name GTK puts in the window's class ("orvanta", "Orvanta"),
// which the desktop entry's StartupWMClass names.
constexpr char const* PROGRAM_NAME = "orvanta";

bool env_is_one(char const* name)
{
    char const* value = std::getenv(name);
    return value && std::string_view(value) == "1";
}

// The status of a start that the claim hook refused.
constexpr int EXIT_REFUSED = 1;
// The status of a start whose setup hook failed.
constexpr int EXIT_SETUP_FAILED = 101;

// A start that cannot go on says why on standard error (`said`) and, for
// the person who started it from a menu, in a dialog (`heading`, with
// `detail` below it when there is one), then ends the process with
// `status`; under automation nobody would close a dialog.
[[noreturn]] void end_start(GRef<GtkApplication> application, std::string const& said, std::string const& heading,
                            std::string const& detail, int status)
{
    fmt::print(stderr, "orvanta: {}\n", said);
    std::fflush(stderr);
    // Gives up the name on the session bus and the data folder first: a
    // start meanwhile becomes the running instance instead of handing over to
    // this one or being refused its folder.
    application = {};
    release_data_dirs();
    if (!env_is_one("ORVANTA_AUTOMATION")) {
        // Nothing is left to close cleanly: a termination request while the
        // dialog waits ends the process at once.
        std::signal(SIGTERM, SIG_DFL);
        std::signal(SIGINT, SIG_DFL);
        auto* dialog =
            gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_OK, "%s", heading.c_str());
        if (!detail.empty()) gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", detail.c_str());
        gtk_window_set_title(GTK_WINDOW(dialog), "Orvanta");
        gtk_dialog_run(GTK_DIALOG(dialog));
        gtk_widget_destroy(dialog);
    }
    ::_exit(status);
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
    if (!gtk_init_check(nullptr, nullptr))
        return fail(AppError::custom("failed to initialise GTK: cannot open the display"));

    // Under automation every launch must be the driver's own process, so the
    // test harness's many launches on one bus never hand over to each other.
    auto flags = env_is_one("ORVANTA_AUTOMATION") ? G_APPLICATION_NON_UNIQUE : G_APPLICATION_DEFAULT_FLAGS;
    // One instance per data folder: each folder has its own name on the bus.
    auto data_dir = resolve_data_dir();
    std::string bus_name = data_dir ? instance_bus_name(*data_dir) : config.identifier;
    auto application = GRef<GtkApplication>::adopt(gtk_application_new(bus_name.c_str(), flags));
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
        if (auto claimed = m_claim(); !claimed)
            end_start(std::move(application), claimed.error().display(), claimed.error().display(), {}, EXIT_REFUSED);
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
    : m_config(std::move(config)), m_application(std::move(application)), m_plugins(std::move(plugins)), m_setup(setup),
      m_invoke(invoke), m_window_event(window_event)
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
    m_launch = current_launch();
    auto key = random_bytes(16);
    m_invoke_key = base64_encode(std::span<uint8_t const>(key));
    m_automation = env_is_one("ORVANTA_AUTOMATION");
    m_bench = env_is_one("ORVANTA_BENCH");
    if (char const* probe = std::getenv("ORVANTA_STALL_PROBE"); probe && *probe) start_stall_probe(probe);
    // A termination request ends the program as its quit item does; it waits
    // for the loop, so one that comes during start-up is not lost.
    g_unix_signal_add(SIGTERM, on_terminate, this);
    g_unix_signal_add(SIGINT, on_terminate, this);

    m_color_scheme = ColorSchemeWatcher::start();

    if (m_config.window_icon) {
        GBytesPtr bytes(g_bytes_new(m_config.window_icon->data(), m_config.window_icon->size()));
        m_icon = GRef<GdkPixbuf>::adopt(gdk_pixbuf_new_from_bytes(
            bytes.get(), GDK_COLORSPACE_RGB, TRUE, 8, WINDOW_ICON_SIZE, WINDOW_ICON_SIZE, WINDOW_ICON_SIZE * 4));
    }

    m_context = GRef<WebKitWebContext>::adopt(webkit_web_context_new());
    register_page_scheme(m_context.get());
    if (m_automation) enable_automation();
    install_bridge();

    for (auto& plugin : m_plugins) TRY_VOID(plugin->init(*this));
    return {};
}

Window* App::get_window(std::string_view label)
{
    if (m_main && m_main->label() == label) return m_main.get();
    return nullptr;
}

commands::Context App::command_context() const
{
    // The managed state owns the data folder the commands work in.
    std::optional<std::filesystem::path> data_dir;
    if (m_state) data_dir = m_state->data_dir;
    return commands::Context{m_state.get(), commands::AppHandle{std::move(data_dir)}, {}};
}

void App::set_tray(std::unique_ptr<TrayIcon> tray) { m_tray = std::move(tray); }

void App::create_main_window()
{
    m_view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", m_context.get(), "user-content-manager",
                                          m_content.get(), "is-controlled-by-automation", m_automation, nullptr));
    auto* settings = webkit_web_view_get_settings(m_view);
    webkit_settings_set_enable_developer_extras(settings, m_config.page_source == PageSource::DevServer);
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    std::optional<std::string_view> software_gl;
    if (char const* value = std::getenv("LIBGL_ALWAYS_SOFTWARE")) software_gl = value;
    if (paint_policy(GPU_DEVICE_DIR, software_gl) == PaintPolicy::Never)
        webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    watch_navigation();
    m_main = std::make_unique<Window>(
        *this, m_config.window, m_view, m_icon.get(), m_window_event, [this](Window&, WindowEvent const& event) {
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
            // Said once the loop has ended and the window, the tray and the
            // state are closed; the dialog runs a loop of its own.
            m_setup_failure = SetupFailure{
                .said = fmt::format("error while running the application: Failed to setup app: error encountered "
                                    "during setup hook: {}",
                                    result.error().display()),
                .shown = setup_failure_text(result.error(), m_data_dir),
            };
            exit(EXIT_SETUP_FAILED);
            return;
        }
    }
    webkit_web_view_load_uri(m_view, page_url(m_config).c_str());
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

gboolean App::on_terminate(gpointer data)
{
    auto* self = static_cast<App*>(data);
    // A request that came while a failing setup ran is only seen once the
    // loop has ended, in the dialog's own loop: it ends the stopped start.
    if (self->m_setup_failure) ::_exit(EXIT_SETUP_FAILED);
    self->exit(0);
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
    if (m_setup_failure) {
        m_signals.clear();
        end_start(std::move(m_application), m_setup_failure->said, SETUP_FAILED_TITLE, m_setup_failure->shown,
                  EXIT_SETUP_FAILED);
    }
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
    // As at quit: the running command finishes, or stops at its next batch
    // boundary, before the image is replaced.
    commands::stop_database_worker();
    auto* application = G_APPLICATION(m_application.get());
    auto failure = restart_program(m_launch, application, g_application_get_application_id(application));
    commands::resume_database_worker();
    return failure;
}

}  // namespace orvanta::shell
