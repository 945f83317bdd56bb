/*
 * Follows the desktop's color-scheme setting from the settings portal on the session bus and sets
 * GTK's prefer-dark-theme property to match. start() connects to the bus synchronously, subscribes
 * to SettingChanged signals for the appearance namespace, and then starts an asynchronous Read of
 * the current value. Both paths end in apply(). The watcher owns the connection, the subscription
 * id and a cancellable; its destructor cancels the pending read and removes the subscription.
 * Neither callback is given the watcher as data, so a callback never reaches into it.
 */
#include "shell/gtk/color_scheme.hpp"

#include <gtk/gtk.h>

namespace orvanta::shell {

namespace {

constexpr char PORTAL_NAME[] = "org.freedesktop.portal.Desktop";
constexpr char PORTAL_PATH[] = "/org/freedesktop/portal/desktop";
constexpr char SETTINGS_INTERFACE[] = "org.freedesktop.portal.Settings";
constexpr char APPEARANCE[] = "org.freedesktop.appearance";
constexpr char COLOR_SCHEME[] = "color-scheme";

// The portal's value: 0 no preference, 1 prefers dark, 2 prefers light.
// Older portals wrap it in one more variant.
void apply(GVariant* value)
{
    // Takes a reference of its own, so the unwrapping loop can reset `inner` without dropping the
    // caller's value.
    GVariantPtr inner(g_variant_ref(value));
    while (g_variant_is_of_type(inner.get(), G_VARIANT_TYPE_VARIANT)) inner.reset(g_variant_get_variant(inner.get()));
    // Any value that is not a uint32 after unwrapping is ignored, and GTK keeps its setting.
    if (g_variant_is_of_type(inner.get(), G_VARIANT_TYPE_UINT32)) {
        // Only 1 means dark. For example, 2 (light) and 0 (no preference) both set false, which
        // also clears an earlier dark choice.
        gboolean dark = g_variant_get_uint32(inner.get()) == 1;
        // With no default GTK settings object, such as when no display is open, nothing is set.
        if (GtkSettings* settings = gtk_settings_get_default())
            g_object_set(settings, "gtk-application-prefer-dark-theme", dark, nullptr);
    }
}

}  // namespace

ColorSchemeWatcher::ColorSchemeWatcher(GRef<GDBusConnection> bus)
    : m_bus(std::move(bus)), m_cancel(GRef<GCancellable>::adopt(g_cancellable_new()))
{
}

std::unique_ptr<ColorSchemeWatcher> ColorSchemeWatcher::start()
{
    // Blocks until the session bus is reached. Errors are discarded, and a null result makes
    // start() return no watcher.
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!bus) return nullptr;
    std::unique_ptr<ColorSchemeWatcher> watcher(new ColorSchemeWatcher(GRef<GDBusConnection>::adopt(bus)));
    // The match is narrowed to the portal's sender, path and interface, and its first argument
    // must equal APPEARANCE, so only appearance changes arrive.
    watcher->m_subscription = g_dbus_connection_signal_subscribe(bus, PORTAL_NAME, SETTINGS_INTERFACE, "SettingChanged",
                                                                 PORTAL_PATH, APPEARANCE, G_DBUS_SIGNAL_FLAGS_NONE,
                                                                 &ColorSchemeWatcher::on_changed, nullptr, nullptr);
    // The parameters handle lives until the call returns, and the reply must have type (v). A
    // timeout of -1 uses the bus default.
    g_dbus_connection_call(bus, PORTAL_NAME, PORTAL_PATH, SETTINGS_INTERFACE, "Read",
                           own_variant(g_variant_new("(ss)", APPEARANCE, COLOR_SCHEME)).get(), G_VARIANT_TYPE("(v)"),
                           G_DBUS_CALL_FLAGS_NONE, -1, watcher->m_cancel.get(), &ColorSchemeWatcher::on_read, nullptr);
    return watcher;
}

ColorSchemeWatcher::~ColorSchemeWatcher()
{
    // A read still pending then finishes with an error, so on_read gets no reply and returns.
    g_cancellable_cancel(m_cancel.get());
    // Zero means no subscription was made.
    if (m_subscription) g_dbus_connection_signal_unsubscribe(m_bus.get(), m_subscription);
}

void ColorSchemeWatcher::on_read(GObject* source, GAsyncResult* result, gpointer)
{
    // A missing portal (or a cancelled read) leaves GTK's own setting alone.
    GVariantPtr reply(g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr));
    if (!reply) return;
    GVariant* raw = nullptr;
    g_variant_get(reply.get(), "(v)", &raw);
    GVariantPtr value(raw);
    apply(value.get());
}

void ColorSchemeWatcher::on_changed(GDBusConnection*, char const*, char const*, char const*, char const*,
                                    GVariant* parameters, gpointer)
{
    // Checked first, because g_variant_get on a value of a different shape does not fill the
    // outputs as asked.
    if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ssv)"))) return;
    char const* name_space = nullptr;
    char const* key = nullptr;
    GVariant* raw = nullptr;
    // The &s strings borrow from `parameters`. The v output is a new reference that `value` adopts
    // on the next line.
    g_variant_get(parameters, "(&s&sv)", &name_space, &key, &raw);
    GVariantPtr value(raw);
    if (g_strcmp0(key, COLOR_SCHEME) == 0) apply(value.get());
}

}  // namespace orvanta::shell
