#pragma once
// The tray icon: an indicator with an icon, a tooltip and a menu.

#include <gtk/gtk.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "error.hpp"
#include "shell/gtk/gobject.hpp"

namespace orvanta::shell {

class App;
class TrayIcon;

struct TrayMenuItem {
    std::string id;
    std::string text;
};

enum class MouseButton { Left, Right, Middle };
enum class MouseButtonState { Up, Down };
enum class TrayIconEventKind { Click, DoubleClick, Enter, Move, Leave };

struct TrayIconEvent {
    TrayIconEventKind kind;
    MouseButton button = MouseButton::Left;
    MouseButtonState state = MouseButtonState::Up;
};

using TrayMenuHandler = void (*)(App&, std::string_view item_id);
using TrayIconHandler = void (*)(TrayIcon&, TrayIconEvent const&);

struct TrayOptions {
    GdkPixbuf* icon = nullptr;
    std::string tooltip;
    std::vector<TrayMenuItem> menu;
    bool menu_on_left_click = true;
    TrayMenuHandler on_menu = nullptr;
    TrayIconHandler on_icon = nullptr;
};

class TrayIcon {
public:
    static Result<std::unique_ptr<TrayIcon>> create(App& app, TrayOptions options);
    ~TrayIcon();
    TrayIcon(TrayIcon const&) = delete;
    TrayIcon& operator=(TrayIcon const&) = delete;

    App& app() const { return m_app; }
    // Whether a StatusNotifier host on the session bus shows tray icons, so
    // that a hidden window can be brought back from the icon.
    static bool host_present();
    // Runs the icon-event handler; indicators that report clicks call this.
    void report(TrayIconEvent const& event);

private:
    TrayIcon(App& app, TrayOptions options) : m_app(app), m_options(std::move(options)) {}
    static void on_item_activate(GtkMenuItem* item, TrayIcon* self);

    App& m_app;
    TrayOptions m_options;
    std::filesystem::path m_icon_dir;
    GRef<GtkWidget> m_menu;
    GRef<GObject> m_indicator;
    std::vector<SignalConnection> m_signals;
};

}  // namespace orvanta::shell
