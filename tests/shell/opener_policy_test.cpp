#include "shell/opener_policy.hpp"

#include <gtest/gtest.h>

namespace orvanta::shell {
namespace {

TEST(OpenerPolicy, OpensOnlyWebMailAndPhoneAddresses)
{
    struct Case {
        char const* url;
        bool allowed;
    };
    for (auto const& [url, allowed] : std::initializer_list<Case>{
             {"https://sellercentral.amazon.com/apps", true},
             {"http://example.com", true},
             {"HTTPS://EXAMPLE.COM", true},
             {"mailto:ops@example.com", true},
             {"tel:+441234567", true},
             {"file:///etc/passwd", false},
             {"ftp://example.com/x", false},
             {"javascript:alert(1)", false},
             {"orvanta://localhost/index.html", false},
             {"/home/user/report.csv", false},
             {"example.com", false},
             {"", false},
             {"https://example.com/a b", false},
             {"https://example.com/\n--flag", false},
             {" https://example.com", false},
         })
        EXPECT_EQ(opener_url_allowed(url), allowed) << url;
}

TEST(OpenerPolicy, ReadsTheScheme)
{
    EXPECT_EQ(url_scheme("Mailto:x"), "mailto");
    EXPECT_EQ(url_scheme("web+app:x"), "web+app");
    EXPECT_FALSE(url_scheme("1http://x"));
    EXPECT_FALSE(url_scheme(":x"));
    EXPECT_FALSE(url_scheme("no scheme"));
}

}  // namespace
}  // namespace orvanta::shell
