#include "startup.hpp"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include <fmt/core.h>

#include "commands/dispatch.hpp"
#include "logging.hpp"
#include "paths.hpp"
#include "services/backup/restore.hpp"
#include "setup.hpp"
#include "shell/app_config.hpp"
#include "shell/gtk/app.hpp"
#include "shell/gtk/plugins/plugins.hpp"
#include "shell/gtk/tray.hpp"
#include "shell/gtk/window.hpp"

namespace orvanta {

namespace {

constexpr size_t CONFIG_THREAD_STACK = size_t{8} * 1024 * 1024;
constexpr char const* MAIN_WINDOW = "main";

[[noreturn]] void stop(std::string const& message)
{
    fmt::print(stderr, "{}\n", message);
    std::fflush(stderr);
    std::_Exit(101);
}

struct ConfigJob {
    std::optional<Result<shell::AppConfig>> result;
};

void* build_config_on_thread(void* data)
{
    auto* job = static_cast<ConfigJob*>(data);
    try {
        job->result.emplace(shell::build_app_config());
    } catch (std::exception const& e) {
        stop(fmt::format("orvanta: the generated application context failed during creation: {}", e.what()));
    } catch (...) {
        stop("orvanta: the generated application context failed during creation");
    }
    return nullptr;
}

// The generated configuration, built on a named thread with an 8 MiB stack.
shell::AppConfig build_config()
{
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, CONFIG_THREAD_STACK);
    ConfigJob job;
    pthread_t thread;
    int error = pthread_create(&thread, &attributes, build_config_on_thread, &job);
    pthread_attr_destroy(&attributes);
    if (error != 0) stop(fmt::format("unable to create thread with 8MiB stack: {}", std::strerror(error)));
    pthread_setname_np(thread, "orvanta-config");
    pthread_join(thread, nullptr);
    if (!job.result || !*job.result)
        stop(fmt::format("orvanta: the generated application context failed during creation: {}",
                         job.result ? job.result->error().display() : "no result"));
    return std::move(**job.result);
}

}  // namespace

void run()
{
    // Before anything is written: the log, the database and every later file.
    restrict_new_file_modes();
    shell::Builder builder;
    builder.plugin(shell::opener_plugin())
        .plugin(shell::store_plugin())
        .plugin(shell::log_plugin())
        .plugin(shell::updater_plugin())
        .plugin(shell::process_plugin())
        .plugin(shell::dialog_plugin());
    builder.setup(setup_app);
    builder.invoke_handler(invoke_handler);
    builder.on_window_event(handle_window_event);
    builder.claim(claim_data_dir);

    auto config = build_config();
    auto app = builder.build(std::move(config));
    if (!app) stop(fmt::format("orvanta: error while running the application: {}", app.error().display()));
    (*app)->run();
}

Result<void> claim_data_dir()
{
    // A folder that does not exist yet is nobody's; the setup hook creates
    // and locks it. A failure to resolve it is the setup hook's to report.
    auto data_dir = resolve_data_dir();
    std::error_code ignored;
    if (!data_dir || !std::filesystem::is_directory(*data_dir, ignored)) return {};
    return lock_data_dir(*data_dir);
}

Result<void> setup_app(shell::App& app)
{
    auto data_dir = TRY(resolve_data_dir());
    // Before the database: once it is open, nothing but the database itself
    // may stop the start, which then leaves its files as it found them.
    TRY_VOID(setup_tray(app));
    log::target(log::TARGET_LIB).info("系统托盘初始化完成");
    auto state = TRY(setup_core(data_dir));
    auto const notice = state->start_notice;
    app.manage(std::move(state));
    if (notice) shell::show_warning(app, RESTORE_FAILED_TITLE, *notice);
    return {};
}

bool invoke_handler(shell::App& app, std::string_view name, commands::Payload payload, commands::Responder responder,
                    ipc::PieceSink pieces)
{
    return commands::dispatch(app.command_context(), name, std::move(payload), std::move(responder), std::move(pieces));
}

void handle_window_event(shell::Window& window, shell::WindowEvent& event)
{
    if (event.kind() != shell::WindowEventKind::CloseRequested) return;
    event.prevent_close();
    // Hidden with no tray host to show the icon, the window could never be
    // brought back: then closing it ends the program as "退出" does.
    if (!shell::TrayIcon::host_present()) {
        window.app().exit(0);
        return;
    }
    window.hide();
}

shell::Window* get_main_window(shell::App& app) { return app.get_window(MAIN_WINDOW); }

void show_main_window(shell::App& app)
{
    auto* window = get_main_window(app);
    if (!window) return;
    window->unminimize();
    window->show();
    window->focus();
}

Result<void> setup_tray(shell::App& app)
{
    shell::TrayOptions options{
        .icon = app.window_icon(),
        .tooltip = "Orvanta",
        .menu = {{"show", "显示窗口"}, {"quit", "退出"}},
        .menu_on_left_click = false,
        .on_menu = handle_tray_menu_event,
        .on_icon = handle_tray_icon_event,
    };
    app.set_tray(TRY(shell::TrayIcon::create(app, std::move(options))));
    return {};
}

void handle_tray_menu_event(shell::App& app, std::string_view item_id)
{
    if (item_id == "show") show_main_window(app);
    else if (item_id == "quit") app.exit(0);
}

void handle_tray_icon_event(shell::TrayIcon& tray, shell::TrayIconEvent const& event)
{
    if (event.kind == shell::TrayIconEventKind::Click && event.button == shell::MouseButton::Left &&
        event.state == shell::MouseButtonState::Up)
        show_main_window(tray.app());
}

}  // namespace orvanta
