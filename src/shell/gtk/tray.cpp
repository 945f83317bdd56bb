#include "shell/gtk/tray.hpp"

#include <libayatana-appindicator/app-indicator.h>

#include <fmt/core.h>

#include "shell/gtk/app.hpp"

namespace orvanta::shell {

namespace {
constexpr char const* ICON_NAME = "orvanta-tray";
constexpr char const* ITEM_ID_KEY = "orvanta-item-id";
}  // namespace

Result<std::unique_ptr<TrayIcon>> TrayIcon::create(App& app, TrayOptions options)
{
    if (!options.icon) return fail(AppError::custom("应用图标未配置"));
    std::unique_ptr<TrayIcon> tray(new TrayIcon(app, std::move(options)));

    // The indicator takes its icon from a theme folder: write the pixels there.
    GErrorPtr error;
    GError* raw = nullptr;
    GText dir(g_dir_make_tmp("orvanta-tray-XXXXXX", &raw));
    error.reset(raw);
    if (!dir) return fail(AppError::io(fmt::format("tray icon folder: {}", error_text(error.get()))));
    tray->m_icon_dir = dir.get();
    auto icon_file = tray->m_icon_dir / (std::string(ICON_NAME) + ".png");
    raw = nullptr;
    if (!gdk_pixbuf_save(tray->m_options.icon, icon_file.c_str(), "png", &raw, nullptr)) {
        error.reset(raw);
        return fail(AppError::io(fmt::format("tray icon: {}", error_text(error.get()))));
    }

    tray->m_menu = GRef<GtkWidget>::sink(gtk_menu_new());
    for (auto const& entry : tray->m_options.menu) {
        GtkWidget* item = gtk_menu_item_new_with_label(entry.text.c_str());
        g_object_set_data_full(G_OBJECT(item), ITEM_ID_KEY, g_strdup(entry.id.c_str()), g_free);
        tray->m_signals.push_back(connect_signal(item, "activate", on_item_activate, tray.get()));
        gtk_menu_shell_append(GTK_MENU_SHELL(tray->m_menu.get()), item);
        gtk_widget_show(item);
    }

    AppIndicator* indicator = app_indicator_new_with_path(app.config().identifier.c_str(), ICON_NAME,
                                                          APP_INDICATOR_CATEGORY_APPLICATION_STATUS, dir.get());
    if (!indicator) return fail(AppError::custom("tray icon could not be created"));
    tray->m_indicator = G_OBJECT(indicator);
    app_indicator_set_title(indicator, tray->m_options.tooltip.c_str());
    app_indicator_set_menu(indicator, GTK_MENU(tray->m_menu.get()));
    app_indicator_set_status(indicator, APP_INDICATOR_STATUS_ACTIVE);
    return tray;
}

TrayIcon::~TrayIcon()
{
    m_signals.clear();
    if (m_indicator) g_object_unref(m_indicator);
    if (!m_icon_dir.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(m_icon_dir, ignored);
    }
}

void TrayIcon::report(TrayIconEvent const& event)
{
    if (m_options.on_icon) m_options.on_icon(*this, event);
}

void TrayIcon::on_item_activate(GtkMenuItem* item, TrayIcon* self)
{
    auto const* id = static_cast<char const*>(g_object_get_data(G_OBJECT(item), ITEM_ID_KEY));
    if (id && self->m_options.on_menu) self->m_options.on_menu(self->m_app, id);
}

}  // namespace orvanta::shell
