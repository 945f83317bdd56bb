#pragma once
// Follows the desktop's light/dark preference from the settings portal on the
// session bus and hands it to GTK, whose dark preference the web view reports
// to the page as prefers-color-scheme.

#include <gio/gio.h>

#include <memory>

#include "shell/gtk/gobject.hpp"

namespace orvanta::shell {

class ColorSchemeWatcher {
public:
    // Reads the current preference and subscribes to its changes. Without a
    // session bus or a portal nothing happens and GTK keeps its own setting.
    static std::unique_ptr<ColorSchemeWatcher> start();
    ~ColorSchemeWatcher();

    ColorSchemeWatcher(ColorSchemeWatcher const&) = delete;
    ColorSchemeWatcher& operator=(ColorSchemeWatcher const&) = delete;

private:
    explicit ColorSchemeWatcher(GRef<GDBusConnection> bus);
    static void on_read(GObject* source, GAsyncResult* result, gpointer data);
    static void on_changed(GDBusConnection*, char const*, char const*, char const*, char const*, GVariant* parameters,
                           gpointer data);

    GRef<GDBusConnection> m_bus;
    GRef<GCancellable> m_cancel;
    guint m_subscription = 0;
};

}  // namespace orvanta::shell
