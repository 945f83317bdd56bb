/* A stand-in for the desktop settings portal on the test's session bus: it
 * answers Settings.Read for the appearance colour scheme and, when a test
 * calls SetColorScheme on its control interface, stores the new value and
 * emits Settings.SettingChanged as the real portal does. */
#include <gio/gio.h>
#include <stdlib.h>

static const char XML[] =
    "<node>"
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

static void on_call(GDBusConnection *bus, const char *sender, const char *path, const char *iface, const char *method,
                    GVariant *params, GDBusMethodInvocation *call, gpointer data)
{
    (void)sender; (void)data;
    if (g_strcmp0(method, "Read") == 0) {
        const char *ns = NULL, *key = NULL;
        g_variant_get(params, "(&s&s)", &ns, &key);
        if (g_strcmp0(ns, "org.freedesktop.appearance") != 0 || g_strcmp0(key, "color-scheme") != 0) {
            g_dbus_method_invocation_return_dbus_error(call, "org.freedesktop.portal.Error.NotFound", "no such setting");
            return;
        }
        /* Older portals wrap the value twice; answer that way to cover it. */
        g_dbus_method_invocation_return_value(call, g_variant_new("(v)", g_variant_new_variant(g_variant_new_uint32(scheme))));
        return;
    }
    g_variant_get(params, "(u)", &scheme);
    g_dbus_connection_emit_signal(bus, NULL, path, "org.freedesktop.portal.Settings", "SettingChanged",
                                  g_variant_new("(ssv)", "org.freedesktop.appearance", "color-scheme",
                                                g_variant_new_uint32(scheme)),
                                  NULL);
    (void)iface;
    g_dbus_method_invocation_return_value(call, NULL);
}

static const GDBusInterfaceVTable VTABLE = { on_call, NULL, NULL, { 0 } };

static void on_bus(GDBusConnection *bus, const char *name, gpointer data)
{
    GDBusNodeInfo *info = data;
    (void)name;
    for (int i = 0; info->interfaces[i]; ++i)
        g_dbus_connection_register_object(bus, "/org/freedesktop/portal/desktop", info->interfaces[i], &VTABLE, NULL,
                                          NULL, NULL);
}

static void on_lost(GDBusConnection *bus, const char *name, gpointer data)
{
    (void)bus; (void)name; (void)data;
    g_printerr("fake portal: could not own %s\n", name);
    exit(1);
}

int main(void)
{
    GDBusNodeInfo *info = g_dbus_node_info_new_for_xml(XML, NULL);
    g_bus_own_name(G_BUS_TYPE_SESSION, "org.freedesktop.portal.Desktop", G_BUS_NAME_OWNER_FLAGS_NONE, on_bus, NULL,
                   on_lost, info, NULL);
    g_main_loop_run(g_main_loop_new(NULL, FALSE));
    return 0;
}
