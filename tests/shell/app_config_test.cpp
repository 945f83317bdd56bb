/*
 * Tests the shell's app configuration, built from embedded sources. build_app_config must yield
 * the product identity, the main window's settings, package data, bundle and window icons, and
 * updater settings with a decodable minisign key. parse_app_config is fed altered copies of
 * embedded_config_sources and must refuse a wrongly sized icon, an app JSON that is not an object
 * and a plain-http URL. An empty icon source is accepted and yields no window icon.
 */
#include "shell/app_config.hpp"

#include <gtest/gtest.h>

#include "shell/minisign.hpp"
#include "util/codec.hpp"

namespace orvanta::shell {
namespace {

TEST(AppConfig, CarriesIdentityWindowAndPackage)
{
    auto config = build_app_config();
    // On failure, the error's debug text is printed with the assertion.
    ASSERT_TRUE(config) << config.error().debug();
    EXPECT_EQ(config->product_name, "Orvanta");
    EXPECT_EQ(config->version, "0.1.0");
    EXPECT_EQ(config->identifier, "com.halvorn.orvanta");
    auto const& window = config->window;
    EXPECT_EQ(window.label, "main");
    EXPECT_EQ(window.url, "index.html");
    EXPECT_EQ(window.title, "Orvanta");
    EXPECT_EQ(window.width, 1330);
    EXPECT_EQ(window.height, 830);
    EXPECT_EQ(window.min_width, 900);
    EXPECT_EQ(window.min_height, 600);
    EXPECT_TRUE(window.center);
    // The main window is built without native decorations.
    EXPECT_FALSE(window.decorations);
    EXPECT_TRUE(window.visible && window.resizable && window.maximizable && window.minimizable && window.closable);
    EXPECT_FALSE(window.maximized || window.fullscreen || window.always_on_top || window.drag_drop ||
                 window.zoom_hotkeys);
    EXPECT_EQ(config->dev_url, "http://localhost:1450/");
    EXPECT_EQ(config->package.authors, "岚樾舟");
    EXPECT_EQ(config->package.description, "亚马逊跨境多店运营驾驶舱");
    EXPECT_EQ(config->package.package_name, "orvanta");
    EXPECT_EQ(config->bundle_icons.size(), 5u);
}

TEST(AppConfig, WindowIconIs32By32Rgba)
{
    auto config = build_app_config();
    ASSERT_TRUE(config);
    ASSERT_TRUE(config->window_icon);
    // 4096 bytes is 32 × 32 pixels at 4 RGBA bytes each.
    EXPECT_EQ(config->window_icon->size(), 4096u);
}

TEST(AppConfig, UpdaterSettingsAreUsable)
{
    auto config = build_app_config();
    ASSERT_TRUE(config);
    ASSERT_EQ(config->updater.endpoints.size(), 1u);
    EXPECT_TRUE(config->updater.endpoints[0].starts_with("https://"));
    EXPECT_TRUE(config->updater.endpoints[0].ends_with("/orvanta/update.json"));
    EXPECT_EQ(config->updater.pubkey.size(), 152u);
    // The key text must also decode as a minisign public key, not merely have the right length.
    EXPECT_TRUE(decode_minisign_public_key(config->updater.pubkey));
}

TEST(AppConfig, RefusesBrokenSources)
{
    auto good = embedded_config_sources();
    auto broken_icon = good;
    // An icon buffer of the wrong size makes parsing fail instead of just dropping the icon.
    broken_icon.window_icon_rgba = "tiny";
    EXPECT_FALSE(parse_app_config(broken_icon));

    auto no_app = good;
    // An app JSON that is an array rather than an object is refused.
    no_app.app_json = "[]";
    EXPECT_FALSE(parse_app_config(no_app));

    auto without_icon = good;
    // An empty icon source is accepted and leaves window_icon empty.
    without_icon.window_icon_rgba = {};
    auto parsed = parse_app_config(without_icon);
    ASSERT_TRUE(parsed);
    EXPECT_FALSE(parsed->window_icon);

    std::string plain_http(good.app_json);
    auto at = plain_http.find("https://");
    ASSERT_NE(at, std::string::npos);
    plain_http.replace(at, 8, "http://");
    auto insecure = good;
    insecure.app_json = plain_http;
    EXPECT_FALSE(parse_app_config(insecure));
}

}  // namespace
}  // namespace orvanta::shell
