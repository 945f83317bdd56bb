#include "shell/page_origin.hpp"

#include <gtest/gtest.h>

namespace orvanta::shell {
namespace {

// This build's configuration (its development server at http://localhost:1450/),
// with the page taken from `source`.
AppConfig config_of(PageSource source)
{
    auto config = build_app_config().value();  // throws, and so fails the test, when the build's is broken
    config.page_source = source;
    return config;
}

// The gate of the bridge, the window's navigation and the page's messages:
// the page the window loads passes it, and only its exact origin does.
TEST(PageOrigin, OnlyTheAppsOwnOriginIsTrusted)
{
    struct Case {
        char const* uri;
        bool trusted;
    };
    auto const embedded = config_of(PageSource::Embedded);
    Case const embedded_cases[] = {
        {"orvanta://localhost/index.html", true},
        {"orvanta://localhost/index.html#/products", true},
        {"orvanta://localhost", true},
        {"ORVANTA://LOCALHOST/index.html", true},
        {"orvanta://localhost.evil.example/index.html", false},
        {"orvanta://localhost.evil.example", false},
        {"orvanta://localhostevil.example/", false},
        {"orvanta://localhost:80/index.html", false},
        {"orvanta://localhost@evil.example/index.html", false},
        {"orvanta://evil.example@localhost/index.html", false},
        {"orvanta://user:pass@localhost/index.html", false},
        {"orvanta://evil.example/orvanta://localhost/index.html", false},
        {"orvanta:///index.html", false},
        {"http://localhost/index.html", false},
        {"https://localhost/index.html", false},
        {"http://localhost:1450/", false},
        {"about:blank", false},
        {"", false},
        {nullptr, false},
    };
    EXPECT_TRUE(is_trusted_url(embedded, page_url(embedded).c_str())) << page_url(embedded);
    for (auto const& [uri, trusted] : embedded_cases)
        EXPECT_EQ(is_trusted_url(embedded, uri), trusted) << (uri ? uri : "(null)");

    auto const dev_server = config_of(PageSource::DevServer);
    Case const dev_server_cases[] = {
        {"http://localhost:1450/", true},
        {"http://localhost:1450/index.html#/finance", true},
        {"http://localhost:1450", true},
        {"http://localhost:1450.evil.example/", false},
        {"http://localhost:14500/", false},
        {"http://localhost:145/", false},
        {"http://localhost/", false},
        {"http://localhost:1450@evil.example/", false},
        {"http://evil.example@localhost:1450/", false},
        {"http://127.0.0.1:1450/", false},
        {"https://localhost:1450/", false},
        {"ws://localhost:1450/", false},
        {"orvanta://localhost/index.html", false},
        {"about:blank", false},
        {nullptr, false},
    };
    EXPECT_TRUE(is_trusted_url(dev_server, page_url(dev_server).c_str())) << page_url(dev_server);
    for (auto const& [uri, trusted] : dev_server_cases)
        EXPECT_EQ(is_trusted_url(dev_server, uri), trusted) << (uri ? uri : "(null)");
}

}  // namespace
}  // namespace orvanta::shell
