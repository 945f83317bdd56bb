/* A stand-in for a tray host's StatusNotifierWatcher on the test's session
 * bus: it accepts item registrations and says a host is registered, which is
 * all a program asks of it before it hides its window to the tray. */
#include <gio/gio.h>
#include <stdlib.h>

static const char XML[] =
    "<node>"
    " <interface name='org.kde.StatusNotifierWatcher'>"
    "  <method name='RegisterStatusNotifierItem'><arg type='s' direction='in'/></method>"
    "  <method name='RegisterStatusNotifierHost'><arg type='s' direction='in'/></method>"
    "  <property name='RegisteredStatusNotifierItems' type='as' access='read'/>"
    "  <property name='IsStatusNotifierHostRegistered' type='b' access='read'/>"
    "  <property name='ProtocolVersion' type='i' access='read'/>"
    "  <signal name='StatusNotifierItemRegistered'><arg type='s'/></signal>"
    "  <signal name='StatusNotifierHostRegistered'/>"
    " </interface>"
    "</node>";

static void on_call(GDBusConnection *bus, const char *sender, const char *path, const char *iface, const char *method,
                    GVariant *params, GDBusMethodInvocation *call, gpointer data)
{
    (void)bus; (void)sender; (void)path; (void)iface; (void)method; (void)params; (void)data;
    g_dbus_method_invocation_return_value(call, NULL);
}

static GVariant *on_get(GDBusConnection *bus, const char *sender, const char *path, const char *iface,
                        const char *property, GError **error, gpointer data)
{
    (void)bus; (void)sender; (void)path; (void)iface; (void)error; (void)data;
    if (g_strcmp0(property, "IsStatusNotifierHostRegistered") == 0) return g_variant_new_boolean(TRUE);
    if (g_strcmp0(property, "ProtocolVersion") == 0) return g_variant_new_int32(0);
    return g_variant_new_strv(NULL, 0);
}

static const GDBusInterfaceVTable VTABLE = { on_call, on_get, NULL, { 0 } };

static void on_bus(GDBusConnection *bus, const char *name, gpointer data)
{
    GDBusNodeInfo *info = data;
    (void)name;
    g_dbus_connection_register_object(bus, "/StatusNotifierWatcher", info->interfaces[0], &VTABLE, NULL, NULL, NULL);
}

static void on_lost(GDBusConnection *bus, const char *name, gpointer data)
{
    (void)bus; (void)data;
    g_printerr("fake watcher: could not own %s\n", name);
    exit(1);
}

int main(void)
{
    GDBusNodeInfo *info = g_dbus_node_info_new_for_xml(XML, NULL);
    g_bus_own_name(G_BUS_TYPE_SESSION, "org.kde.StatusNotifierWatcher", G_BUS_NAME_OWNER_FLAGS_NONE, on_bus, NULL,
                   on_lost, info, NULL);
    g_main_loop_run(g_main_loop_new(NULL, FALSE));
    return 0;
}
