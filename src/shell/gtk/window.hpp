#pragma once
// The window "main": an undecorated GtkWindow holding the one web view. The
// shell does the edge resizing and dragging that GTK leaves to decorations.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdint>
#include <functional>
#include <string>

#include "shell/app_config.hpp"
#include "shell/gtk/gobject.hpp"

namespace orvanta::shell {

class App;
class Window;

enum class WindowEventKind { CloseRequested, Resized, Moved, Focused, Unfocused };

class WindowEvent {
public:
    explicit WindowEvent(WindowEventKind kind, int32_t width = 0, int32_t height = 0)
        : m_kind(kind), m_width(width), m_height(height)
    {
    }
    WindowEventKind kind() const { return m_kind; }
    int32_t width() const { return m_width; }
    int32_t height() const { return m_height; }
    // For CloseRequested: keep the window instead of closing it.
    void prevent_close() { m_close_prevented = true; }
    bool close_prevented() const { return m_close_prevented; }

private:
    WindowEventKind m_kind;
    int32_t m_width, m_height;
    bool m_close_prevented = false;
};

using WindowEventHandler = void (*)(Window&, WindowEvent&);

class Window {
public:
    // Builds the window of `app` from its configuration around an already created web view.
    Window(App& app, WindowConfig const& config, WebKitWebView* view, GdkPixbuf* icon, WindowEventHandler handler,
           std::function<void(Window&, WindowEvent const&)> observer);
    ~Window();
    Window(Window const&) = delete;
    Window& operator=(Window const&) = delete;

    App& app() const { return m_app; }
    std::string const& label() const { return m_label; }
    GtkWindow* gtk_window() const { return m_window; }
    WebKitWebView* web_view() const { return m_view; }

    void show();
    void hide();
    void unminimize();
    void minimize();
    void focus();
    void maximize();
    void unmaximize();
    void toggle_maximize();
    // Asks to close; the window-event handler may keep it.
    void request_close();
    void start_dragging();

    bool is_visible() const;
    bool is_minimized() const { return m_state & GDK_WINDOW_STATE_ICONIFIED; }
    bool is_maximized() const { return m_state & GDK_WINDOW_STATE_MAXIMIZED; }
    bool is_fullscreen() const { return m_state & GDK_WINDOW_STATE_FULLSCREEN; }
    bool is_focused() const;
    bool is_resizable() const;
    int32_t scale_factor() const;
    std::pair<int32_t, int32_t> inner_size() const;  // physical pixels
    std::pair<int32_t, int32_t> outer_position() const;
    std::string title() const;

private:
    static gboolean on_delete(GtkWidget*, GdkEvent*, Window* self);
    static gboolean on_configure(GtkWidget*, GdkEventConfigure*, Window* self);
    static gboolean on_state(GtkWidget*, GdkEventWindowState*, Window* self);
    static gboolean on_focus_in(GtkWidget*, GdkEvent*, Window* self);
    static gboolean on_focus_out(GtkWidget*, GdkEvent*, Window* self);
    static gboolean on_button_press(GtkWidget*, GdkEventButton*, Window* self);
    static gboolean on_motion(GtkWidget*, GdkEventMotion*, Window* self);
    void dispatch(WindowEvent& event);
    bool edge_at(double x, double y, GdkWindowEdge& edge) const;

    App& m_app;
    std::string m_label;
    bool m_resizable;
    GtkWindow* m_window = nullptr;  // owned by GTK's toplevel list until destroyed
    WebKitWebView* m_view = nullptr;
    WindowEventHandler m_handler;
    std::function<void(Window&, WindowEvent const&)> m_observer;
    GdkWindowState m_state = GdkWindowState(0);
    int32_t m_width = 0, m_height = 0, m_x = 0, m_y = 0;
    // The last press on the web view, for start_dragging.
    guint m_press_button = 0;
    double m_press_x = 0, m_press_y = 0;
    guint32 m_press_time = 0;
    GdkWindowEdge m_cursor_edge = GdkWindowEdge(-1);
    std::vector<SignalConnection> m_signals;
};

}  // namespace orvanta::shell
