/*
 * Builds and owns a tray icon through the AppIndicator library. create picks an icon name and,
 * when the installed icon theme lacks the program's identifier, writes the configured pixels to a
 * private theme folder. It then builds a GTK menu whose items carry their ids as object data, and
 * activations reach the on_menu handler together with the owning App. The destructor drops the
 * signals and the indicator before removing that folder. host_present is a standalone session-bus
 * query, and report forwards icon events to on_icon.
 */
#include "shell/gtk/tray.hpp"

#include <libayatana-appindicator/app-indicator.h>

#include <cerrno>
#include <cstring>

#include <fmt/core.h>

#include "shell/gtk/app.hpp"

namespace orvanta::shell {

namespace {
constexpr char const* ICON_NAME = "orvanta-tray";
constexpr char const* ITEM_ID_KEY = "orvanta-item-id";
constexpr char const* WATCHER_NAME = "org.kde.StatusNotifierWatcher";
constexpr char const* WATCHER_PATH = "/StatusNotifierWatcher";
constexpr int WATCHER_TIMEOUT_MS = 1000;
}  // namespace

Result<std::unique_ptr<TrayIcon>> TrayIcon::create(App& app, TrayOptions options)
{
    // The icon is required even when the installed theme would supply one, so a missing pixbuf
    // fails before anything is created.
    if (!options.icon) return fail(AppError::custom("应用图标未配置"));
    std::unique_ptr<TrayIcon> tray(new TrayIcon(app, std::move(options)));

    // Installed, the icon theme has the program's icon under its identifier.
    // Run from the build tree, the pixels go to a theme folder of our own in
    // the user's runtime directory (never the shared temporary one), removed
    // when the program ends.
    std::string icon_name = app.config().identifier;
    if (!gtk_icon_theme_has_icon(gtk_icon_theme_get_default(), icon_name.c_str())) {
        icon_name = ICON_NAME;
        auto folder = std::filesystem::path(g_get_user_runtime_dir()) / "orvanta-tray-XXXXXX";
        std::string dir = folder.string();
        std::error_code ignored;
        // Creates the runtime directory itself if it is absent; the error is ignored because
        // g_mkdtemp_full fails below when the folder cannot be made.
        std::filesystem::create_directories(folder.parent_path(), ignored);
        // g_mkdtemp_full replaces the trailing XXXXXX of dir in place and creates the folder with
        // mode 0700, so only this user can read or change the icon. dir.data() provides the
        // writable buffer it needs.
        if (!g_mkdtemp_full(dir.data(), 0700))
            return fail(AppError::io(fmt::format("tray icon folder: {}", std::strerror(errno))));
        // Recorded before the icon is saved so that, if saving fails and tray is destroyed on
        // return, the destructor still removes the folder.
        tray->m_icon_dir = dir;
        auto icon_file = tray->m_icon_dir / (icon_name + ".png");
        GError* raw = nullptr;
        if (!gdk_pixbuf_save(tray->m_options.icon, icon_file.c_str(), "png", &raw, nullptr)) {
            GErrorPtr error(raw);
            return fail(AppError::io(fmt::format("tray icon: {}", error_text(error.get()))));
        }
    }

    tray->m_menu = GRef<GtkWidget>::sink(gtk_menu_new());
    for (auto const& entry : tray->m_options.menu) {
        GtkWidget* item = gtk_menu_item_new_with_label(entry.text.c_str());
        // The id is copied onto the item and freed with it, so on_item_activate can tell which
        // entry was chosen without an index into the options.
        g_object_set_data_full(G_OBJECT(item), ITEM_ID_KEY, g_strdup(entry.id.c_str()), g_free);
        tray->m_signals.push_back(connect_signal(item, "activate", on_item_activate, tray.get()));
        gtk_menu_shell_append(GTK_MENU_SHELL(tray->m_menu.get()), item);
        gtk_widget_show(item);
    }

    // With a private folder the indicator looks for icon_name there; otherwise icon_name is the
    // program's identifier, found in the installed theme.
    AppIndicator* indicator =
        tray->m_icon_dir.empty()
            ? app_indicator_new(app.config().identifier.c_str(), icon_name.c_str(),
                                APP_INDICATOR_CATEGORY_APPLICATION_STATUS)
            : app_indicator_new_with_path(app.config().identifier.c_str(), icon_name.c_str(),
                                          APP_INDICATOR_CATEGORY_APPLICATION_STATUS, tray->m_icon_dir.c_str());
    if (!indicator) return fail(AppError::custom("tray icon could not be created"));
    tray->m_indicator = GRef<GObject>::adopt(G_OBJECT(indicator));
    app_indicator_set_title(indicator, tray->m_options.tooltip.c_str());
    app_indicator_set_menu(indicator, GTK_MENU(tray->m_menu.get()));
    app_indicator_set_status(indicator, APP_INDICATOR_STATUS_ACTIVE);
    return tray;
}

TrayIcon::~TrayIcon()
{
    // Signals go first and the indicator next, both before the folder that holds the icon file is
    // removed.
    m_signals.clear();
    m_indicator = {};
    if (!m_icon_dir.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(m_icon_dir, ignored);
    }
}

bool TrayIcon::host_present()
{
    GErrorPtr error;
    GError* raw = nullptr;
    GRef<GDBusConnection> bus = GRef<GDBusConnection>::adopt(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &raw));
    error.reset(raw);
    // Failing to reach the session bus counts as no host; the error is only freed.
    if (!bus) return false;
    // Without the watcher, or with one that has no host, nothing shows the icon.
    GVariantPtr answer(g_dbus_connection_call_sync(
        bus.get(), WATCHER_NAME, WATCHER_PATH, "org.freedesktop.DBus.Properties", "Get",
        own_variant(g_variant_new("(ss)", WATCHER_NAME, "IsStatusNotifierHostRegistered")).get(), G_VARIANT_TYPE("(v)"),
        G_DBUS_CALL_FLAGS_NO_AUTO_START, WATCHER_TIMEOUT_MS, nullptr, nullptr));
    // No reply within WATCHER_TIMEOUT_MS, or no watcher on the bus (NO_AUTO_START keeps the call
    // from starting one), gives false.
    if (!answer) return false;
    GVariant* boxed = nullptr;
    g_variant_get(answer.get(), "(v)", &boxed);
    GVariantPtr value(boxed);
    // The property arrives boxed in a variant, and anything but a true boolean counts as no host.
    return g_variant_is_of_type(value.get(), G_VARIANT_TYPE_BOOLEAN) && g_variant_get_boolean(value.get());
}

void TrayIcon::report(TrayIconEvent const& event)
{
    if (m_options.on_icon) m_options.on_icon(*this, event);
}

void TrayIcon::on_item_activate(GtkMenuItem* item, TrayIcon* self)
{
    // An item without the id key, or a tray with no menu handler, makes the activation a no-op.
    auto const* id = static_cast<char const*>(g_object_get_data(G_OBJECT(item), ITEM_ID_KEY));
    if (id && self->m_options.on_menu) self->m_options.on_menu(self->m_app, id);
}

}  // namespace orvanta::shell
