/*
 * Builds the top-level GTK window around the web view and turns GTK signals into WindowEvents.
 * Each event goes first to the handler and then to the observer. Configure and window-state
 * signals keep a cached size, position and state, which the event payloads and is_maximized,
 * is_minimized and is_fullscreen read. Presses and pointer motion on the web view are inspected
 * here: within RESIZE_BORDER of an edge, a primary press starts a resize drag and motion shows the
 * matching cursor. Every press is also remembered, so start_dragging can begin a move from that
 * press.
 */
#include "shell/gtk/window.hpp"

namespace orvanta::shell {

namespace {

// Width of the band along the edges in which a press resizes the window.
constexpr double RESIZE_BORDER = 6.0;

// Maps an edge to a cursor name for gdk_cursor_new_from_name; any value outside the eight edges
// falls back to default.
char const* cursor_name(GdkWindowEdge edge)
{
    switch (edge) {
    case GDK_WINDOW_EDGE_NORTH_WEST: return "nw-resize";
    case GDK_WINDOW_EDGE_NORTH: return "n-resize";
    case GDK_WINDOW_EDGE_NORTH_EAST: return "ne-resize";
    case GDK_WINDOW_EDGE_WEST: return "w-resize";
    case GDK_WINDOW_EDGE_EAST: return "e-resize";
    case GDK_WINDOW_EDGE_SOUTH_WEST: return "sw-resize";
    case GDK_WINDOW_EDGE_SOUTH: return "s-resize";
    case GDK_WINDOW_EDGE_SOUTH_EAST: return "se-resize";
    }
    return "default";
}

}  // namespace

Window::Window(App& app, WindowConfig const& config, WebKitWebView* view, GdkPixbuf* icon, WindowEventHandler handler,
               std::function<void(Window&, WindowEvent const&)> observer)
    : m_app(app), m_label(config.label), m_resizable(config.resizable), m_view(view), m_handler(handler),
      m_observer(std::move(observer))
{
    // The window is created here and destroyed in ~Window; every setting below comes from config
    // before the view is added.
    m_window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    gtk_window_set_title(m_window, config.title.c_str());
    gtk_window_set_default_size(m_window, config.width, config.height);
    GdkGeometry geometry{};
    geometry.min_width = config.min_width;
    geometry.min_height = config.min_height;
    // Only the minimum size is hinted; the null widget applies the hints to the window as a whole.
    gtk_window_set_geometry_hints(m_window, nullptr, &geometry, GDK_HINT_MIN_SIZE);
    if (config.center) gtk_window_set_position(m_window, GTK_WIN_POS_CENTER);
    gtk_window_set_decorated(m_window, config.decorations);
    gtk_window_set_resizable(m_window, config.resizable);
    gtk_window_set_deletable(m_window, config.closable);
    gtk_window_set_keep_above(m_window, config.always_on_top);
    gtk_window_set_skip_taskbar_hint(m_window, config.skip_taskbar);
    gtk_window_set_accept_focus(m_window, config.focus);
    if (icon) gtk_window_set_icon(m_window, icon);
    if (config.maximized) gtk_window_maximize(m_window);
    if (config.fullscreen) gtk_window_fullscreen(m_window);

    gtk_container_add(GTK_CONTAINER(m_window), GTK_WIDGET(m_view));
    // The handlers for edge resizing and start_dragging are connected to the view, not the window,
    // so the view must receive motion and press events.
    gtk_widget_add_events(GTK_WIDGET(m_view), GDK_POINTER_MOTION_MASK | GDK_BUTTON_PRESS_MASK);

    m_signals.push_back(connect_signal(m_window, "delete-event", on_delete, this));
    m_signals.push_back(connect_signal(m_window, "configure-event", on_configure, this));
    m_signals.push_back(connect_signal(m_window, "window-state-event", on_state, this));
    m_signals.push_back(connect_signal(m_window, "focus-in-event", on_focus_in, this));
    m_signals.push_back(connect_signal(m_window, "focus-out-event", on_focus_out, this));
    m_signals.push_back(connect_signal(m_view, "button-press-event", on_button_press, this));
    m_signals.push_back(connect_signal(m_view, "motion-notify-event", on_motion, this));

    gtk_widget_show(GTK_WIDGET(m_view));
    // The view is shown even when the window is not, so a later show() displays the window with
    // its content.
    if (config.visible) gtk_widget_show(GTK_WIDGET(m_window));
}

Window::~Window()
{
    m_signals.clear();
    if (m_window) gtk_widget_destroy(GTK_WIDGET(m_window));
}

void Window::dispatch(WindowEvent& event)
{
    if (m_handler) m_handler(*this, event);
    if (m_observer) m_observer(*this, event);
}

gboolean Window::on_delete(GtkWidget*, GdkEvent*, Window* self)
{
    WindowEvent event(WindowEventKind::CloseRequested);
    self->dispatch(event);
    // TRUE keeps the window; without a veto GTK destroys it.
    return event.close_prevented();
}

gboolean Window::on_configure(GtkWidget*, GdkEventConfigure* configure, Window* self)
{
    // Compares with the values cached at the previous configure, so one configure can raise
    // Resized, Moved, both or neither. The first configure compares against zeros.
    bool resized = configure->width != self->m_width || configure->height != self->m_height;
    bool moved = configure->x != self->m_x || configure->y != self->m_y;
    self->m_width = configure->width;
    self->m_height = configure->height;
    self->m_x = configure->x;
    self->m_y = configure->y;
    if (resized) {
        int scale = self->scale_factor();
        // Resized carries physical pixels: an 800x600 configure at scale 2 reports 1600x1200,
        // matching inner_size.
        WindowEvent event(WindowEventKind::Resized, configure->width * scale, configure->height * scale);
        self->dispatch(event);
    }
    if (moved) {
        WindowEvent event(WindowEventKind::Moved);
        self->dispatch(event);
    }
    return FALSE;
}

gboolean Window::on_state(GtkWidget*, GdkEventWindowState* state, Window* self)
{
    // The whole new state replaces the cache; the is_ state queries read it, so they reflect only
    // what this signal last reported.
    self->m_state = state->new_window_state;
    return FALSE;
}

gboolean Window::on_focus_in(GtkWidget*, GdkEvent*, Window* self)
{
    WindowEvent event(WindowEventKind::Focused);
    self->dispatch(event);
    return FALSE;
}

gboolean Window::on_focus_out(GtkWidget*, GdkEvent*, Window* self)
{
    WindowEvent event(WindowEventKind::Unfocused);
    self->dispatch(event);
    return FALSE;
}

bool Window::edge_at(double x, double y, GdkWindowEdge& edge) const
{
    // There is no resize band when resizing is off or the window is maximized or fullscreen; x and
    // y are in view coordinates.
    if (!m_resizable || is_maximized() || is_fullscreen()) return false;
    int width = gtk_widget_get_allocated_width(GTK_WIDGET(m_view));
    int height = gtk_widget_get_allocated_height(GTK_WIDGET(m_view));
    // With a view 800 wide, x below 6 is left and x of 794 or more is right. Corners are tested
    // first, so a point in two bands picks the diagonal edge.
    bool left = x < RESIZE_BORDER, right = x >= width - RESIZE_BORDER;
    bool top = y < RESIZE_BORDER, bottom = y >= height - RESIZE_BORDER;
    if (top && left) edge = GDK_WINDOW_EDGE_NORTH_WEST;
    else if (top && right) edge = GDK_WINDOW_EDGE_NORTH_EAST;
    else if (bottom && left) edge = GDK_WINDOW_EDGE_SOUTH_WEST;
    else if (bottom && right) edge = GDK_WINDOW_EDGE_SOUTH_EAST;
    else if (top) edge = GDK_WINDOW_EDGE_NORTH;
    else if (bottom) edge = GDK_WINDOW_EDGE_SOUTH;
    else if (left) edge = GDK_WINDOW_EDGE_WEST;
    else if (right) edge = GDK_WINDOW_EDGE_EAST;
    else return false;
    return true;
}

gboolean Window::on_button_press(GtkWidget*, GdkEventButton* press, Window* self)
{
    // Every press is recorded, including ones that start no resize, so start_dragging can use the
    // root position, button and time of the latest press.
    self->m_press_button = press->button;
    self->m_press_x = press->x_root;
    self->m_press_y = press->y_root;
    self->m_press_time = press->time;
    GdkWindowEdge edge;
    // Only a single primary press starts a resize; double and triple clicks arrive with other
    // event types. TRUE then keeps the web view from also handling the press.
    if (press->type == GDK_BUTTON_PRESS && press->button == GDK_BUTTON_PRIMARY &&
        self->edge_at(press->x, press->y, edge)) {
        gtk_window_begin_resize_drag(self->m_window, edge, static_cast<gint>(press->button),
                                     static_cast<gint>(press->x_root), static_cast<gint>(press->y_root), press->time);
        return TRUE;
    }
    return FALSE;
}

gboolean Window::on_motion(GtkWidget* widget, GdkEventMotion* motion, Window* self)
{
    GdkWindowEdge edge;
    if (!self->edge_at(motion->x, motion->y, edge)) {
        // Reset to the -1 value, which matches no edge, so returning to an edge later sets the
        // cursor again.
        self->m_cursor_edge = GdkWindowEdge(-1);
        return FALSE;  // the web view sets its own cursor
    }
    // The cursor is rebuilt only when the edge under the pointer changes, not on every motion
    // event.
    if (edge != self->m_cursor_edge) {
        self->m_cursor_edge = edge;
        GdkWindow* gdk_window = gtk_widget_get_window(widget);
        GRef<GdkCursor> cursor =
            GRef<GdkCursor>::adopt(gdk_cursor_new_from_name(gdk_window_get_display(gdk_window), cursor_name(edge)));
        gdk_window_set_cursor(gdk_window, cursor.get());
    }
    // TRUE keeps the web view from handling motion inside the band, so it cannot replace the
    // resize cursor.
    return TRUE;
}

void Window::show() { gtk_widget_show(GTK_WIDGET(m_window)); }
void Window::hide() { gtk_widget_hide(GTK_WIDGET(m_window)); }
void Window::unminimize() { gtk_window_deiconify(m_window); }
void Window::minimize() { gtk_window_iconify(m_window); }
void Window::focus() { gtk_window_present(m_window); }
void Window::maximize() { gtk_window_maximize(m_window); }
void Window::unmaximize() { gtk_window_unmaximize(m_window); }
// Decided from the cached window state rather than by asking GTK.
void Window::toggle_maximize() { is_maximized() ? unmaximize() : maximize(); }
// Goes through the delete-event path, so on_delete dispatches CloseRequested and the handler can
// keep the window.
void Window::request_close() { gtk_window_close(m_window); }

void Window::start_dragging()
{
    // Button 0 means no press has reached the view yet, so there is no press to start the move
    // from.
    if (!m_press_button) return;
    gtk_window_begin_move_drag(m_window, static_cast<gint>(m_press_button), static_cast<gint>(m_press_x),
                               static_cast<gint>(m_press_y), m_press_time);
}

bool Window::is_visible() const { return gtk_widget_get_visible(GTK_WIDGET(m_window)); }
bool Window::is_focused() const { return gtk_window_is_active(m_window); }
bool Window::is_resizable() const { return gtk_window_get_resizable(m_window); }
int32_t Window::scale_factor() const { return gtk_widget_get_scale_factor(GTK_WIDGET(m_window)); }

std::pair<int32_t, int32_t> Window::inner_size() const
{
    int scale = scale_factor();
    return {gtk_widget_get_allocated_width(GTK_WIDGET(m_view)) * scale,
            gtk_widget_get_allocated_height(GTK_WIDGET(m_view)) * scale};
}

std::pair<int32_t, int32_t> Window::outer_position() const
{
    int x = 0, y = 0;
    gtk_window_get_position(m_window, &x, &y);
    int scale = scale_factor();
    // Scaled like inner_size, so position and size come back in the same units.
    return {x * scale, y * scale};
}

std::string Window::title() const
{
    char const* title = gtk_window_get_title(m_window);
    return title ? title : "";
}

}  // namespace orvanta::shell
