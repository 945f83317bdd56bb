/*
 * Tests the MCP token commands: the fixed capability table; issuing a token, whose raw value is
 * answered once while the table keeps only its SHA-256 digest; listing; revocation; and the MCP
 * audit count. Helpers read mcp_token directly to check what was written, and some tests insert
 * rows by SQL to reach stored values that the commands do not produce.
 */
#include <array>
#include <regex>

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include "support/app_fixture.hpp"

namespace orvanta::test {
namespace {

using commands::Json;

// Hashes with the one-shot EVP_Digest and writes the 32 bytes as 64 lowercase hex digits, the form
// that token_hash is compared against.
std::string sha256_hex(std::string const& text)
{
    std::array<unsigned char, 32> digest{};
    unsigned int length = 0;
    EVP_Digest(text.data(), text.size(), digest.data(), &length, EVP_sha256(), nullptr);
    std::string hex;
    for (auto byte : digest) hex += fmt::format("{:02x}", byte);
    return hex;
}

// Keys in the object's iteration order, used to pin field order.
std::vector<std::string> keys_of(Json const& object)
{
    std::vector<std::string> keys;
    for (auto const& [key, value] : object.items()) keys.push_back(key);
    return keys;
}

class McpTokens : public AppFixture {
protected:
    int64_t token_rows()
    {
        return *db::query_one<int64_t>(connection(), "SELECT COUNT(*) FROM mcp_token", {}, db::read_integer0);
    }
    // The column name is formatted into the SQL text and only the id is bound, so callers pass
    // fixed column names.
    std::string stored(std::string const& column, std::string const& id)
    {
        return *db::query_one<std::string>(connection(), fmt::format("SELECT {} FROM mcp_token WHERE id = ?1", column),
                                           {id}, db::read_text0);
    }
};

TEST_F(McpTokens, CapabilityTableIsFixed)
{
    auto table = ok("list_mcp_capabilities");
    // Seven capabilities in a fixed order; only listing_generate and ppc_apply_optimization are
    // marked as writes.
    ASSERT_EQ(table.size(), 7u);
    EXPECT_EQ(
        table[0],
        Json::parse(
            R"({"key":"list_stores","title":"列出店铺","description":"返回已授权店铺及分组/站点","write":false})"));
    EXPECT_EQ(
        table[5],
        Json::parse(
            R"({"key":"listing_generate","title":"生成 Listing","description":"AI 生成/优化 Listing 草稿（人工确认后回填）","write":true})"));
    std::vector<std::string> keys, writers;
    for (auto const& row : table) {
        EXPECT_EQ(keys_of(row), (std::vector<std::string>{"key", "title", "description", "write"}));
        keys.push_back(row["key"]);
        if (row["write"] == true) writers.push_back(row["key"]);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"list_stores", "store_metrics", "profit_query", "ppc_search_terms",
                                              "monitor_alerts", "listing_generate", "ppc_apply_optimization"}));
    EXPECT_EQ(writers, (std::vector<std::string>{"listing_generate", "ppc_apply_optimization"}));
}

TEST_F(McpTokens, IssueStoresOnlyTheDigestAndListsWithoutTheToken)
{
    // The name is trimmed, and a repeated capability is kept rather than merged.
    auto issued =
        ok("issue_mcp_token", {{"name", "  agent one \t"}, {"capabilities", {"profit_query", "profit_query"}}});
    EXPECT_EQ(keys_of(issued), (std::vector<std::string>{"id", "name", "token"}));
    EXPECT_EQ(issued["name"], "agent one");
    std::string token = issued["token"];
    // The token is 64 lowercase hex characters and the id is 36 characters.
    EXPECT_TRUE(std::regex_match(token, std::regex("[0-9a-f]{64}"))) << token;
    std::string id = issued["id"];
    EXPECT_EQ(id.size(), 36u);

    // The row holds the digest of the token, not the token itself.
    EXPECT_EQ(stored("token_hash", id), sha256_hex(token));
    EXPECT_EQ(stored("name", id), "agent one");
    EXPECT_EQ(stored("capabilities", id), R"(["profit_query","profit_query"])");

    // An omitted or null storeScope lists as null while an empty array stays an empty array, and
    // repeated or non-ASCII store ids in a scope are kept.
    auto second =
        ok("issue_mcp_token", {{"name", "b"}, {"capabilities", {"list_stores"}}, {"storeScope", Json::array()}});
    auto third = ok("issue_mcp_token",
                    {{"name", "c"}, {"capabilities", {"monitor_alerts"}}, {"storeScope", {"s-1", "s-1", "店"}}});
    auto fourth = ok("issue_mcp_token", {{"name", "d"}, {"capabilities", {"list_stores"}}, {"storeScope", nullptr}});
    EXPECT_NE(second["token"], issued["token"]);
    EXPECT_NE(second["id"], issued["id"]);
    EXPECT_EQ(stored("store_scope", third["id"]), R"(["s-1","s-1","店"])");

    auto listed = ok("list_mcp_tokens");
    ASSERT_EQ(listed.size(), 4u);
    auto const dump = listed.dump();
    // No raw token appears anywhere in the listing.
    for (auto const& answer : {issued, second, third, fourth})
        EXPECT_EQ(dump.find(answer["token"].get<std::string>()), std::string::npos);
    std::map<std::string, Json> by_id;
    for (auto const& row : listed) {
        EXPECT_EQ(keys_of(row), (std::vector<std::string>{"id", "name", "capabilities", "storeScope", "revoked",
                                                          "createdAt", "lastUsedAt"}));
        by_id[row["id"]] = row;
    }
    auto first_row = by_id[id];
    EXPECT_EQ(first_row["capabilities"], Json({"profit_query", "profit_query"}));
    EXPECT_EQ(first_row["storeScope"], nullptr);
    EXPECT_EQ(first_row["revoked"], false);
    EXPECT_EQ(first_row["lastUsedAt"], nullptr);
    EXPECT_TRUE(
        std::regex_match(first_row["createdAt"].get<std::string>(), std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)")));
    EXPECT_EQ(by_id[second["id"]]["storeScope"], Json::array());
    EXPECT_EQ(by_id[third["id"]]["storeScope"], Json({"s-1", "s-1", "店"}));
    EXPECT_EQ(by_id[fourth["id"]]["storeScope"], nullptr);
}

TEST_F(McpTokens, RefusedIssuesWriteNothing)
{
    struct Case {
        Json args;
        std::string message;
    };
    // Checks run in order: the name first, then an empty capability list, then each capability.
    // The first unknown one is named, and matching is case-sensitive and untrimmed.
    Case const cases[] = {
        {{{"name", " \u3000 "}, {"capabilities", {"list_stores"}}}, "参数无效: token 名称不能为空"},
        {{{"name", ""}, {"capabilities", Json::array()}}, "参数无效: token 名称不能为空"},
        {{{"name", "a"}, {"capabilities", Json::array()}}, "参数无效: 至少授予一项能力"},
        {{{"name", "a"}, {"capabilities", {"profit_query", "Profit_Query", "nope"}}},
         "参数无效: 未知能力: Profit_Query"},
        {{{"name", "a"}, {"capabilities", {"list_stores "}}}, "参数无效: 未知能力: list_stores "},
    };
    for (auto const& c : cases)
        EXPECT_EQ(err("issue_mcp_token", c.args), payload("INVALID_INPUT", c.message)) << c.args;
    // A non-string capability fails while the arguments are decoded.
    EXPECT_EQ(
        err("issue_mcp_token", {{"name", "a"}, {"capabilities", {1}}}),
        Json(
            "invalid args `capabilities` for command `issue_mcp_token`: invalid type: integer `1`, expected a string"));
    // No refused issue left a row.
    EXPECT_EQ(token_rows(), 0);
}

TEST_F(McpTokens, RevokeOnceThenNotFound)
{
    std::string id = ok("issue_mcp_token", {{"name", "a"}, {"capabilities", {"list_stores"}}})["id"];
    EXPECT_EQ(ok("revoke_mcp_token", {{"id", id}}), nullptr);
    // A revoked token and an unknown id give the same NOT_FOUND, so a second revoke fails.
    EXPECT_EQ(err("revoke_mcp_token", {{"id", id}}),
              payload("NOT_FOUND", fmt::format("未找到: token '{}' 不存在或已吊销", id)));
    EXPECT_EQ(err("revoke_mcp_token", {{"id", "missing"}}),
              payload("NOT_FOUND", "未找到: token 'missing' 不存在或已吊销"));
    auto listed = ok("list_mcp_tokens");
    ASSERT_EQ(listed.size(), 1u);
    // Revocation marks the row; it stays in the listing.
    EXPECT_EQ(listed[0]["revoked"], true);
}

TEST_F(McpTokens, UnreadableStoredListsDoNotFailTheListing)
{
    // Stored lists that are not JSON arrays of strings read back as an empty capability list and a
    // null scope for that row alone, while JSON padded with spaces still parses.
    ASSERT_TRUE(db::execute(
        connection(), "INSERT INTO mcp_token (id, name, token_hash, capabilities, store_scope, created_at) VALUES "
                      "('a', 'bare', 'h1', 'profit_query', 'not json', '2025-01-02 00:00:00'), "
                      "('b', 'mixed', 'h2', '[\"x\", 1]', '[1]', '2025-01-03 00:00:00'), "
                      "('c', 'fine', 'h3', ' [\"profit_query\"] ', '[]', '2025-01-01 00:00:00')"));
    auto listed = ok("list_mcp_tokens");
    ASSERT_EQ(listed.size(), 3u);
    // Rows come newest created_at first.
    EXPECT_EQ(listed[0]["id"], "b");  // newest first
    EXPECT_EQ(listed[0]["capabilities"], Json::array());
    EXPECT_EQ(listed[0]["storeScope"], nullptr);
    EXPECT_EQ(listed[1]["capabilities"], Json::array());
    EXPECT_EQ(listed[1]["storeScope"], nullptr);
    EXPECT_EQ(listed[2]["capabilities"], Json({"profit_query"}));
    EXPECT_EQ(listed[2]["storeScope"], Json::array());
}

TEST_F(McpTokens, AuditCountCountsMcpRowsOnly)
{
    EXPECT_EQ(ok("mcp_audit_count"), 0);
    // Only rows whose source is exactly lowercase "mcp" are counted; 'MCP' is not.
    ASSERT_TRUE(db::execute(connection(), "INSERT INTO audit_log (source, action) VALUES ('mcp', 'a'), ('mcp', 'b'), "
                                          "('ui', 'c'), ('MCP', 'd')"));
    EXPECT_EQ(ok("mcp_audit_count"), 2);
}

}  // namespace
}  // namespace orvanta::test
