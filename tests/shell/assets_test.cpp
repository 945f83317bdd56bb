/*
 * Tests the embedded asset table that serves the shell's pages. find_asset maps a request path,
 * with any query or fragment removed and with the empty path and "/" read as the entry page, to an
 * entry of a given table. asset_bytes decodes an entry's Brotli bytes or reports an error. Script
 * entries carry a CSP digest that content_security_policy adds to script-src. Hand-built tables
 * pin the lookup and policy rules without relying on the generated table.
 */
#include "shell/assets.hpp"

#include <gtest/gtest.h>

namespace orvanta::shell {
namespace {

TEST(EmbeddedAssets, ServeTheEntryPageForTheRoot)
{
    auto table = embedded_assets();
    // Each spelling lands on the entry page: the empty path, the root, a query and a fragment
    // after "/".
    for (auto const* path : {"/", "", "/index.html", "/index.html?x=1", "/#/stores"}) {
        auto const* asset = find_asset(table, path);
        ASSERT_NE(asset, nullptr) << path;
        EXPECT_EQ(asset->path, "/index.html");
        EXPECT_EQ(asset->mime, "text/html");
    }
    // Dereferencing is sound here because the loop above has already asserted that "/" resolves.
    auto bytes = asset_bytes(*find_asset(table, "/"));
    ASSERT_TRUE(bytes) << bytes.error().debug();
    // Checking the very start shows that decoding gave the page from its first byte, not just some
    // bytes.
    EXPECT_TRUE(bytes->starts_with("<!doctype html>")) << bytes->substr(0, 40);
    EXPECT_NE(bytes->find("<title>Orvanta</title>"), std::string::npos);
}

TEST(EmbeddedAssets, EveryScriptHasItsDigestAndEveryEntryDecodes)
{
    size_t scripts = 0, styles = 0;
    for (auto const& asset : embedded_assets()) {
        // Every embedded path has one of three shapes, so nothing outside these is ever served.
        EXPECT_TRUE(asset.path == "/index.html" || asset.path.starts_with("/assets/") || asset.path == "/favicon.svg")
            << asset.path;
        if (asset.mime == "text/javascript") {
            ++scripts;
            EXPECT_TRUE(asset.path.ends_with(".js"));
            // 53 is 8 for "'sha256-", plus 44 base64 characters of a 32-byte digest, plus 1 for
            // the closing quote.
            EXPECT_EQ(asset.csp_hash.size(), 53u) << asset.path;
            EXPECT_TRUE(asset.csp_hash.starts_with("'sha256-") && asset.csp_hash.ends_with("'"));
        } else {
            // Only scripts carry a digest, so only they can add sources to script-src.
            EXPECT_TRUE(asset.csp_hash.empty()) << asset.path;
        }
        if (asset.mime == "text/css") ++styles;
        if (asset.path.ends_with(".svg")) {
            EXPECT_EQ(asset.mime, "image/svg+xml");
        }
        // Every entry must decode, not just the entry page.
        EXPECT_TRUE(asset_bytes(asset)) << asset.path;
    }
    EXPECT_GE(scripts, 4u);  // main module, kit, view library, icon set
    EXPECT_EQ(styles, 1u);
}

TEST(EmbeddedAssets, UnknownPathsAndCorruptEntries)
{
    auto table = embedded_assets();
    EXPECT_EQ(find_asset(table, "/assets/missing.js"), nullptr);
    // Lookup matches stored paths exactly and does not normalise "..", so such a path finds
    // nothing.
    EXPECT_EQ(find_asset(table, "/../etc/passwd"), nullptr);
    // A client route is not served as the entry page; a route only reaches it as a fragment after
    // "/".
    EXPECT_EQ(find_asset(table, "/stores"), nullptr);

    // The fields go path, mime, Brotli bytes, digest; the text here is not a Brotli stream, so
    // decoding fails.
    Asset corrupt{"/x.js", "text/javascript", "not brotli at all", ""};
    EXPECT_FALSE(asset_bytes(corrupt));
    Asset truncated = *find_asset(table, "/");
    // Half the stream must count as a failure rather than decode to the first part of the page.
    truncated.brotli = truncated.brotli.substr(0, truncated.brotli.size() / 2);
    EXPECT_FALSE(asset_bytes(truncated));
}

TEST(EmbeddedAssets, LookupInAGivenTable)
{
    // The Brotli bytes are empty because lookup never decodes.
    Asset const table[] = {{"/index.html", "text/html", "", ""}, {"/assets/a.js", "text/javascript", "", "'sha256-x'"}};
    // The query is stripped for any path, and the result points into the table it was given.
    EXPECT_EQ(find_asset(table, "/assets/a.js?v=2"), &table[1]);
    EXPECT_EQ(find_asset(table, "/"), &table[0]);
    // Matching is case-sensitive.
    EXPECT_EQ(find_asset(table, "/assets/A.js"), nullptr);
}

TEST(ContentSecurityPolicy, ScriptsOnlyFromTheOwnOriginOrWithATableDigest)
{
    Asset const table[] = {{"/index.html", "text/html", "", ""},
                           {"/assets/a.js", "text/javascript", "", "'sha256-AAA='"},
                           {"/assets/a.css", "text/css", "", ""},
                           {"/assets/b.js", "text/javascript", "", "'sha256-BBB='"}};
    // Digests follow 'self' in table order; the stylesheet and the page add nothing to script-src.
    EXPECT_EQ(content_security_policy(table),
              "default-src 'self'; script-src 'self' 'sha256-AAA=' 'sha256-BBB='; style-src 'self' 'unsafe-inline'; "
              "img-src 'self' data: blob:; font-src 'self' data:; connect-src 'self'; object-src 'none'; "
              "base-uri 'self'; frame-ancestors 'none'");
    // With no table, script-src is 'self' alone.
    EXPECT_NE(content_security_policy({}).find("; script-src 'self'; style-src"), std::string::npos);
}

TEST(ContentSecurityPolicy, TheEmbeddedPageNeedsNoInlineScript)
{
    // The policy admits no inline script other than one with a table digest,
    // and the table holds digests of script files only: an inline script in
    // the entry page would never run.
    auto page = asset_bytes(*find_asset(embedded_assets(), "/"));
    ASSERT_TRUE(page);
    size_t scripts = 0;
    // Each pass counts one "<script" and then searches again from the next character.
    for (auto at = page->find("<script"); at != std::string::npos; at = page->find("<script", at + 1), ++scripts) {
        // The tag text runs from "<script" up to, but not including, the next '>'.
        auto tag = page->substr(at, page->find('>', at) - at);
        EXPECT_NE(tag.find(" src=\""), std::string::npos) << tag;
    }
    EXPECT_GE(scripts, 1u);

    auto policy = content_security_policy(embedded_assets());
    for (auto const& asset : embedded_assets()) {
        if (!asset.csp_hash.empty()) {
            // Every script digest in the table must appear in the policy.
            EXPECT_NE(policy.find(asset.csp_hash), std::string::npos) << asset.path;
        }
    }
    auto start = policy.find("script-src");
    // Only the script-src directive is cut out here, because style-src does contain
    // 'unsafe-inline'.
    auto script_src = policy.substr(start, policy.find(';', start) - start);
    EXPECT_EQ(script_src.find("unsafe"), std::string::npos) << script_src;
}

}  // namespace
}  // namespace orvanta::shell
