/*
 * Tests two things: how update versions are parsed and ordered, and how `select_update` picks an
 * update from a JSON feed for the running version. The feed gives a version, notes, a date and,
 * for each platform key, a download url and a signature; the tests use the `linux-x86_64` entry.
 * `select_update` has three outcomes. A feed that is broken or unsafe fails the outer result. A
 * version that is not newer gives a successful result that holds nothing. A newer version gives
 * the filled update.
 */
#include "shell/update_manifest.hpp"

#include <gtest/gtest.h>

namespace orvanta::shell {
namespace {

TEST(UpdateVersion, OrdersSemanticVersions)
{
    // Each neighbour in this list must compare lower than the next. This pins the pre-release
    // rules: numeric parts compare as numbers (`beta.2` < `beta.11`), a numeric part sorts below a
    // word (`alpha.1` < `alpha.beta`), and a release sorts above its pre-releases. Plain parts are
    // also numeric, so `0.10.0` > `0.2.0`.
    char const* ascending[] = {
        "0.1.0-alpha", "0.1.0-alpha.1", "0.1.0-alpha.beta", "0.1.0-beta.2", "0.1.0-beta.11", "0.1.0-rc.1", "0.1.0",
        "0.1.1",       "0.2.0",         "0.10.0",           "1.0.0"};
    // `i + 1 < size` keeps the bound from going below zero. Only adjacent pairs are compared.
    for (size_t i = 0; i + 1 < std::size(ascending); ++i) {
        auto lower = parse_version(ascending[i]), higher = parse_version(ascending[i + 1]);
        ASSERT_TRUE(lower && higher) << ascending[i] << " / " << ascending[i + 1];
        EXPECT_LT(*lower, *higher) << ascending[i] << " < " << ascending[i + 1];
    }
    // A leading `v` is accepted and build metadata after `+` plays no part in equality.
    EXPECT_EQ(parse_version("v1.2.3"), parse_version("1.2.3+build.5"));
    // Refused forms: other than three numeric parts, leading zeros in a numeric part (also `01`
    // after `-`), an empty pre-release part, and a leading sign.
    for (auto const* bad : {"", "1", "1.2", "1.2.3.4", "01.2.3", "1.2.x", "1.2.3-", "1.2.3-a..b", "-1.2.3", "1.2.3-01"})
        EXPECT_FALSE(parse_version(bad)) << bad;
}

// The notes are not ASCII, so the test also checks that `body` carries them through byte for byte.
constexpr char const* MANIFEST = R"({
  "version": "0.2.0",
  "notes": "修复若干问题",
  "pub_date": "2026-02-01T08:00:00Z",
  "platforms": {
    "linux-x86_64": {"url": "https://dl.example.com/orvanta-0.2.0", "signature": "c2ln"}
  }
})";

TEST(UpdateManifest, OffersANewerVersion)
{
    auto update = select_update(MANIFEST, "0.1.0");
    ASSERT_TRUE(update) << update.error().debug();
    // The outer check is parse success; this inner one is "an update is offered".
    ASSERT_TRUE(*update);
    EXPECT_EQ((*update)->version, "0.2.0");
    EXPECT_EQ((*update)->current_version, "0.1.0");
    EXPECT_EQ((*update)->body, "修复若干问题");
    EXPECT_EQ((*update)->date, "2026-02-01T08:00:00Z");
    EXPECT_EQ((*update)->url, "https://dl.example.com/orvanta-0.2.0");
    EXPECT_EQ((*update)->signature, "c2ln");
}

TEST(UpdateManifest, NothingForTheSameOrAnOlderVersion)
{
    // Equal and older versions are both a success with nothing offered, not an error.
    for (auto const* current : {"0.2.0", "0.3.0", "1.0.0"}) {
        auto update = select_update(MANIFEST, current);
        ASSERT_TRUE(update) << current;
        EXPECT_FALSE(*update) << current;
    }
}

TEST(UpdateManifest, RefusesBrokenOrUnsafeFeeds)
{
    struct Case {
        char const* manifest;
        char const* error;
    };
    for (auto const& [manifest, error] : std::initializer_list<Case>{
             {"not json", "not a JSON object"},
             {R"({"notes": "x"})", "needs the text \"version\""},
             {R"({"version": "two"})", "invalid version `two`"},
             {R"({"version": "0.2.0"})", "needs the object \"platforms\""},
             {R"({"version": "0.2.0", "platforms": {"windows-x86_64": {}}})", "no platform `linux-x86_64`"},
             {R"({"version": "0.2.0", "platforms": {"linux-x86_64": {"signature": "s"}}})", "needs the text \"url\""},
             {R"({"version": "0.2.0", "platforms": {"linux-x86_64": {"url": "http://x/y", "signature": "s"}}})",
              "must be https"},
             {R"({"version": "0.2.0", "platforms": {"linux-x86_64": {"url": "https://x/y"}}})",
              "needs the text \"signature\""},
         }) {
        // Each expected error only needs to appear inside the error text. A plain `http` url is
        // refused even when the signature is present.
        auto update = select_update(manifest, "0.1.0");
        ASSERT_FALSE(update) << manifest;
        EXPECT_NE(update.error().text().find(error), std::string::npos) << update.error().text();
    }
    // A feed nested absurdly deep is refused before it is parsed.
    auto deep = R"({"version":"0.2.0","notes":)" + std::string(100'000, '[') + std::string(100'000, ']') + "}";
    auto refused = select_update(deep, "0.1.0");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().text(), "update manifest: not a JSON object");
}

}  // namespace
}  // namespace orvanta::shell
