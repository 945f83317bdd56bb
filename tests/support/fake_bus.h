/* The part every stand-in service on a test's session bus shares: own a
 * well-known name, serve each interface of an introspection document at one
 * object path through one table of handlers, and stop the process at once
 * when the name cannot be owned (another service has it, or there is no
 * bus). Included by exactly one source file of each stand-in program. */
#pragma once

#include <gio/gio.h>
#include <stdlib.h>

struct FakeBus {
    const char* label;
    const char* path;
    const GDBusInterfaceVTable* vtable;
    GDBusNodeInfo* info;
};

static void fake_bus_on_acquired(GDBusConnection* bus, const char* name, gpointer data)
{
    const struct FakeBus* service = data;
    (void)name;
    for (int i = 0; service->info->interfaces[i]; ++i)
        g_dbus_connection_register_object(bus, service->path, service->info->interfaces[i], service->vtable, NULL, NULL,
                                          NULL);
}

static void fake_bus_on_lost(GDBusConnection* bus, const char* name, gpointer data)
{
    const struct FakeBus* service = data;
    (void)bus;
    g_printerr("%s: could not own %s\n", service->label, name);
    exit(1);
}

/* Serves until the process is killed. */
static int fake_bus_run(const char* label, const char* name, const char* path, const char* xml,
                        const GDBusInterfaceVTable* vtable)
{
    static struct FakeBus service;
    service.label = label;
    service.path = path;
    service.vtable = vtable;
    service.info = g_dbus_node_info_new_for_xml(xml, NULL);
    g_bus_own_name(G_BUS_TYPE_SESSION, name, G_BUS_NAME_OWNER_FLAGS_NONE, fake_bus_on_acquired, NULL, fake_bus_on_lost,
                   &service, NULL);
    g_main_loop_run(g_main_loop_new(NULL, FALSE));
    return 0;
}
