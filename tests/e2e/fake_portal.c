/* A stand-in for the desktop settings portal on the test's session bus: it
 * answers Settings.Read for the appearance colour scheme and, when a test
 * calls SetColorScheme on its control interface, stores the new value and
 * emits Settings.SettingChanged as the real portal does. */
#include <gio/gio.h>

#include "../support/fake_bus.h"

static const char XML[] = "<node>"
                          " <interface name='org.freedesktop.portal.Settings'>"
                          "  <method name='Read'><arg type='s' direction='in'/><arg type='s' direction='in'/>"
                          "   <arg type='v' direction='out'/></method>"
                          "  <signal name='SettingChanged'><arg type='s'/><arg type='s'/><arg type='v'/></signal>"
                          " </interface>"
                          " <interface name='org.orvanta.TestPortal'>"
                          "  <method name='SetColorScheme'><arg type='u' direction='in'/></method>"
                          " </interface>"
                          "</node>";

static guint32 scheme = 0;

static void on_call(GDBusConnection* bus, const char* sender, const char* path, const char* iface, const char* method,
                    GVariant* params, GDBusMethodInvocation* call, gpointer data)
{
    (void)sender;
    (void)data;
    if (g_strcmp0(method, "Read") == 0) {
        const char *ns = NULL, *key = NULL;
        g_variant_get(params, "(&s&s)", &ns, &key);
        if (g_strcmp0(ns, "org.freedesktop.appearance") != 0 || g_strcmp0(key, "color-scheme") != 0) {
            g_dbus_method_invocation_return_dbus_error(call, "org.freedesktop.portal.Error.NotFound",
                                                       "no such setting");
            return;
        }
        /* Older portals wrap the value twice; answer that way to cover it. */
        g_dbus_method_invocation_return_value(
            call, g_variant_new("(v)", g_variant_new_variant(g_variant_new_uint32(scheme))));
        return;
    }
    g_variant_get(params, "(u)", &scheme);
    g_dbus_connection_emit_signal(
        bus, NULL, path, "org.freedesktop.portal.Settings", "SettingChanged",
        g_variant_new("(ssv)", "org.freedesktop.appearance", "color-scheme", g_variant_new_uint32(scheme)), NULL);
    (void)iface;
    g_dbus_method_invocation_return_value(call, NULL);
}

static const GDBusInterfaceVTable VTABLE = {on_call, NULL, NULL, {0}};

int main(void)
{
    return fake_bus_run("fake portal", "org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop", XML,
                        &VTABLE);
}
