/* A stand-in for a tray host's StatusNotifierWatcher on the test's session
 * bus: it accepts item registrations and says a host is registered, which is
 * all a program asks of it before it hides its window to the tray. */
#include <gio/gio.h>

#include "../support/fake_bus.h"

/* One interface with two single-string register methods, three read-only properties and two
   signals. */
static const char XML[] = "<node>"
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

/* Both register methods are handled alike: the argument is ignored, nothing is stored and the call
   succeeds with an empty reply, so no registration signal is emitted. */
static void on_call(GDBusConnection* bus, const char* sender, const char* path, const char* iface, const char* method,
                    GVariant* params, GDBusMethodInvocation* call, gpointer data)
{
    (void)bus;
    (void)sender;
    (void)path;
    (void)iface;
    (void)method;
    (void)params;
    (void)data;
    g_dbus_method_invocation_return_value(call, NULL);
}

static GVariant* on_get(GDBusConnection* bus, const char* sender, const char* path, const char* iface,
                        const char* property, GError** error, gpointer data)
{
    (void)bus;
    (void)sender;
    (void)path;
    (void)iface;
    (void)error;
    (void)data;
    /* The host flag is always true, so a client asking whether a tray host exists is told yes. */
    if (g_strcmp0(property, "IsStatusNotifierHostRegistered") == 0) return g_variant_new_boolean(TRUE);
    if (g_strcmp0(property, "ProtocolVersion") == 0) return g_variant_new_int32(0);
    /* Every other property, here the item list, gets an empty string array, since registrations
       are not kept. */
    return g_variant_new_strv(NULL, 0);
}

/* Only the method and get-property handlers are set; the null set-property slot matches the
   read-only properties. */
static const GDBusInterfaceVTable VTABLE = {on_call, on_get, NULL, {0}};

int main(void)
{
    /* The bus name, object path, interface XML and handlers go to the shared runner, whose result
       is the exit status. */
    return fake_bus_run("fake watcher", "org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher", XML, &VTABLE);
}
