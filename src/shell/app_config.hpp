/*
 * Holds the build's configuration in two forms. AppConfigFile mirrors app.json through the
 * ORVANTA_RECORD mappings at the end, which pair camelCase JSON keys with members. AppConfig is
 * the form the shell uses: the updater carries key text instead of a file name, the window icon is
 * pixel data, and the page source and capability gate are added. ConfigSources collects the
 * compiled-in texts that parse_app_config turns into an AppConfig, and build_app_config chains the
 * two for this build.
 */
#pragma once
// The generated application configuration: identity, the one window, the
// page source, icons, updater settings, package information and the
// capability gate. All of it is compiled into the program from config/.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "error.hpp"
#include "ipc/decode.hpp"
#include "ipc/record.hpp"
#include "shell/capability.hpp"

namespace orvanta::shell {

// The one window's settings. In the record below, only the booleans use defaulted; label, URL,
// title and the four sizes use field.
struct WindowConfig {
    std::string label;
    std::string url;
    std::string title;
    // Width, height and their minimums start at 0 in a default-constructed value.
    int32_t width = 0;
    int32_t height = 0;
    int32_t min_width = 0;
    int32_t min_height = 0;
    bool center = true;
    bool decorations = true;
    bool visible = true;
    bool focus = true;
    bool resizable = true;
    bool maximizable = true;
    bool minimizable = true;
    bool closable = true;
    bool maximized = false;
    bool fullscreen = false;
    bool shadow = true;
    bool always_on_top = false;
    bool skip_taskbar = false;
    bool zoom_hotkeys = false;
    bool drag_drop = false;
};

// The updater block as written in app.json: pubkey_file names a file, whereas
// UpdaterConfig::pubkey holds key text.
struct UpdaterSettings {
    std::vector<std::string> endpoints;
    std::string pubkey_file;
    std::string release_page;
};

struct PackageInfo {
    std::string name;
    std::string version;
    std::string authors;
    std::string description;
    std::string package_name;
};

// The decoded app.json: icons lists bundle icon entries and window_icon is a text, both kept as
// strings here.
struct AppConfigFile {
    std::string product_name;
    std::string version;
    std::string identifier;
    WindowConfig window;
    std::string dev_url;
    UpdaterSettings updater;
    PackageInfo package;
    std::vector<std::string> icons;
    std::string window_icon;
};

// Where the page comes from.
enum class PageSource { Embedded, DevServer };

// The updater settings AppConfig carries: the same endpoints and release page as UpdaterSettings,
// with the key's text in place of its file name.
struct UpdaterConfig {
    std::vector<std::string> endpoints;
    // The minisign public-key file, base64-encoded as one line.
    std::string pubkey;
    std::string release_page;
};

// Side length in pixels of the window icon.
inline constexpr size_t WINDOW_ICON_SIZE = 32;
// 32 * 32 pixels * 4 bytes (RGBA) = 4096 bytes, the length a window icon buffer has.
inline constexpr size_t WINDOW_ICON_BYTES = WINDOW_ICON_SIZE * WINDOW_ICON_SIZE * 4;

// The configuration the shell runs with, filled by parse_app_config from a ConfigSources.
struct AppConfig {
    std::string product_name;
    std::string version;
    std::string identifier;
    WindowConfig window;
    // Embedded unless the sources say otherwise.
    PageSource page_source = PageSource::Embedded;
    std::string dev_url;
    UpdaterConfig updater;
    PackageInfo package;
    // Taken from AppConfigFile::icons under another name.
    std::vector<std::string> bundle_icons;
    // 32 x 32 RGBA pixels, row by row; absent when the build has no icon.
    std::optional<std::vector<uint8_t>> window_icon;
    CapabilityGate capability;
};

// The compiled-in texts, as the build embedded them from config/.
struct ConfigSources {
    // Every text here is a view, so whatever it points into must outlive the ConfigSources and any
    // parse that reads it.
    std::string_view app_json;
    std::string_view capability_json;
    std::string_view updater_pubkey_file;
    // Raw RGBA bytes, expected in the WINDOW_ICON_BYTES layout that AppConfig::window_icon
    // describes.
    std::string_view window_icon_rgba;
    // Carried through to AppConfig::page_source.
    PageSource page_source = PageSource::Embedded;
};

// The views into this build's compiled-in texts.
ConfigSources embedded_config_sources();

// Decodes app.json and the capability JSON from `sources` and combines them with the key text,
// icon bytes and page source; a decoding failure comes back as the error.
Result<AppConfig> parse_app_config(ConfigSources const& sources);

// The configuration of this build.
inline Result<AppConfig> build_app_config() { return parse_app_config(embedded_config_sources()); }

}  // namespace orvanta::shell

// Maps WindowConfig members to their JSON keys, for example minWidth to min_width and alwaysOnTop
// to always_on_top.
ORVANTA_RECORD(orvanta::shell::WindowConfig, orvanta::ipc::field("label", &orvanta::shell::WindowConfig::label),
               orvanta::ipc::field("url", &orvanta::shell::WindowConfig::url),
               orvanta::ipc::field("title", &orvanta::shell::WindowConfig::title),
               orvanta::ipc::field("width", &orvanta::shell::WindowConfig::width),
               orvanta::ipc::field("height", &orvanta::shell::WindowConfig::height),
               orvanta::ipc::field("minWidth", &orvanta::shell::WindowConfig::min_width),
               orvanta::ipc::field("minHeight", &orvanta::shell::WindowConfig::min_height),
               orvanta::ipc::defaulted("center", &orvanta::shell::WindowConfig::center),
               orvanta::ipc::defaulted("decorations", &orvanta::shell::WindowConfig::decorations),
               orvanta::ipc::defaulted("visible", &orvanta::shell::WindowConfig::visible),
               orvanta::ipc::defaulted("focus", &orvanta::shell::WindowConfig::focus),
               orvanta::ipc::defaulted("resizable", &orvanta::shell::WindowConfig::resizable),
               orvanta::ipc::defaulted("maximizable", &orvanta::shell::WindowConfig::maximizable),
               orvanta::ipc::defaulted("minimizable", &orvanta::shell::WindowConfig::minimizable),
               orvanta::ipc::defaulted("closable", &orvanta::shell::WindowConfig::closable),
               orvanta::ipc::defaulted("maximized", &orvanta::shell::WindowConfig::maximized),
               orvanta::ipc::defaulted("fullscreen", &orvanta::shell::WindowConfig::fullscreen),
               orvanta::ipc::defaulted("shadow", &orvanta::shell::WindowConfig::shadow),
               orvanta::ipc::defaulted("alwaysOnTop", &orvanta::shell::WindowConfig::always_on_top),
               orvanta::ipc::defaulted("skipTaskbar", &orvanta::shell::WindowConfig::skip_taskbar),
               orvanta::ipc::defaulted("zoomHotkeys", &orvanta::shell::WindowConfig::zoom_hotkeys),
               orvanta::ipc::defaulted("dragDrop", &orvanta::shell::WindowConfig::drag_drop));

// The updater block: endpoints, pubkeyFile and releasePage, all declared with field.
ORVANTA_RECORD(orvanta::shell::UpdaterSettings,
               orvanta::ipc::field("endpoints", &orvanta::shell::UpdaterSettings::endpoints),
               orvanta::ipc::field("pubkeyFile", &orvanta::shell::UpdaterSettings::pubkey_file),
               orvanta::ipc::field("releasePage", &orvanta::shell::UpdaterSettings::release_page));

// The package block; packageName maps to package_name.
ORVANTA_RECORD(orvanta::shell::PackageInfo, orvanta::ipc::field("name", &orvanta::shell::PackageInfo::name),
               orvanta::ipc::field("version", &orvanta::shell::PackageInfo::version),
               orvanta::ipc::field("authors", &orvanta::shell::PackageInfo::authors),
               orvanta::ipc::field("description", &orvanta::shell::PackageInfo::description),
               orvanta::ipc::field("packageName", &orvanta::shell::PackageInfo::package_name));

// The top level of app.json; window, updater and package are nested records decoded through the
// mappings above.
ORVANTA_RECORD(orvanta::shell::AppConfigFile,
               orvanta::ipc::field("productName", &orvanta::shell::AppConfigFile::product_name),
               orvanta::ipc::field("version", &orvanta::shell::AppConfigFile::version),
               orvanta::ipc::field("identifier", &orvanta::shell::AppConfigFile::identifier),
               orvanta::ipc::field("window", &orvanta::shell::AppConfigFile::window),
               orvanta::ipc::field("devUrl", &orvanta::shell::AppConfigFile::dev_url),
               orvanta::ipc::field("updater", &orvanta::shell::AppConfigFile::updater),
               orvanta::ipc::field("package", &orvanta::shell::AppConfigFile::package),
               orvanta::ipc::field("icons", &orvanta::shell::AppConfigFile::icons),
               orvanta::ipc::field("windowIcon", &orvanta::shell::AppConfigFile::window_icon));
