#pragma once
// Start-up of the desktop program and the three hooks it hands the shell:
// the setup hook, the command handler and the window-event handler, plus the
// tray's handlers and the main-window lookup they share.

#include <string_view>

#include "commands/command.hpp"
#include "error.hpp"

namespace orvanta::shell {
class App;
class Window;
class WindowEvent;
class TrayIcon;
struct TrayIconEvent;
}  // namespace orvanta::shell

namespace orvanta {

// Assembles the application on the shell and runs its event loop; never returns.
[[noreturn]] void run();

// Before anything starts: locks an existing data directory, so that a second
// process on the same folder stops at once with a message that says why.
Result<void> claim_data_dir();

// Data directory, tray, pending restore, vault, database, managed state.
Result<void> setup_app(shell::App& app);

// The application's command handler: false when `name` is none of its commands.
bool invoke_handler(shell::App& app, std::string_view name, commands::Payload payload, commands::Responder responder,
                    ipc::PieceSink pieces);

// A close request hides the window instead of closing it, or, when no tray
// host would show the icon to bring it back, ends the program with status 0.
void handle_window_event(shell::Window& window, shell::WindowEvent& event);

shell::Window* get_main_window(shell::App& app);
void show_main_window(shell::App& app);

// Builds the tray icon and its menu ("显示窗口", "退出").
Result<void> setup_tray(shell::App& app);
void handle_tray_menu_event(shell::App& app, std::string_view item_id);
void handle_tray_icon_event(shell::TrayIcon& tray, shell::TrayIconEvent const& event);

}  // namespace orvanta
