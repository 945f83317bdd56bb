/*
 * Issues, lists and revokes access tokens in the mcp_token table. Issuing checks the name and
 * capability keys, makes a random token, stores only its SHA-256 hex with the capability and scope
 * lists as compact JSON, and hands the text back once. Listing reads the record columns and then
 * parses the two JSON columns by name. Revoking flips a flag only on a live row;
 * revoke_issued_mcp_token turns an unchanged row into NotFound.
 */
#include "services/mcp_tokens.hpp"

#include <algorithm>
#include <array>
#include <cstring>

#include <fmt/core.h>

#include "crypto.hpp"
#include "database/record_columns.hpp"
#include "ipc/json.hpp"
#include "util/codec.hpp"
#include "util/random.hpp"
#include "util/text.hpp"

namespace orvanta {

namespace {

// Fields are key, title, description and whether the capability changes data; the last two entries
// are the write ones, and this order is the one mcp_capabilities hands out.
std::array<Capability, 7> const CAPABILITIES = {{
    {"list_stores", "列出店铺", "返回已授权店铺及分组/站点", false},
    {"store_metrics", "店铺指标", "查询店铺聚合指标（GMV/净利/ACOS）", false},
    {"profit_query", "利润查询", "按 SKU/店铺查询真实利润", false},
    {"ppc_search_terms", "广告搜索词", "查询广告搜索词报告", false},
    {"monitor_alerts", "监控告警", "查询跨店监控告警", false},
    {"listing_generate", "生成 Listing", "AI 生成/优化 Listing 草稿（人工确认后回填）", true},
    {"ppc_apply_optimization", "应用广告优化", "执行否词/调价等广告变更（审批+模拟+回滚）", true},
}};

std::string compact_json_list(std::vector<std::string> const& items)
{
    // Indent -1 gives one line with no spaces, as ["a","b"]; ASCII is not forced, and invalid
    // UTF-8 is replaced instead of throwing.
    return ipc::Json(items).dump(-1, ' ', false, ipc::Json::error_handler_t::replace);
}

}  // namespace

std::span<Capability const> mcp_capabilities() { return CAPABILITIES; }

bool is_mcp_capability(std::string_view key)
{
    return std::any_of(CAPABILITIES.begin(), CAPABILITIES.end(),
                       [&](Capability const& capability) { return capability.key == key; });
}

Result<McpToken> read_mcp_token_row(db::Row const& row)
{
    auto token = TRY(db::read_record<McpToken>(row));
    auto capabilities = TRY(row.text("capabilities"));
    auto scope = TRY(row.opt_text("store_scope"));
    // These fields have no column, so the record read leaves them at their defaults; a parsed list
    // replaces them only on success.
    if (auto parsed = ipc::parse_string_list(capabilities)) token.capabilities = std::move(*parsed);
    if (scope) {
        if (auto parsed = ipc::parse_string_list(*scope)) token.store_scope = std::move(*parsed);
    }
    return token;
}

Result<std::vector<McpToken>> list_mcp_tokens(db::Connection& connection)
{
    // The two JSON lists come after the record's own columns.
    static std::string const sql = fmt::format(
        "SELECT {}, capabilities, store_scope FROM mcp_token ORDER BY created_at DESC", db::select_list<McpToken>());
    // The SQL is built once from the record's select list; read_mcp_token_row finds the two extra
    // columns by name.
    return db::query<McpToken>(connection, sql, {}, read_mcp_token_row);
}

Result<IssuedToken> insert_mcp_token(db::Connection& connection, std::string name,
                                     std::vector<std::string> const& capabilities,
                                     std::optional<std::vector<std::string>> const& store_scope)
{
    // All checks run before any random bytes or row are made, so a rejected call stores nothing.
    if (text::is_blank(name)) return fail(AppError::invalid_input("token 名称不能为空"));
    if (capabilities.empty()) return fail(AppError::invalid_input("至少授予一项能力"));
    for (auto const& capability : capabilities)
        if (!is_mcp_capability(capability))
            return fail(AppError::invalid_input(fmt::format("未知能力: {}", capability)));
    name = text::trim(name);
    auto token = new_mcp_token_text();
    auto id = new_uuid();
    std::optional<std::string> scope;
    // An absent scope is stored as NULL, distinct from an empty list stored as [].
    if (store_scope) scope = compact_json_list(*store_scope);
    TRY_VOID(db::execute(connection,
                         "INSERT INTO mcp_token (id, name, token_hash, capabilities, store_scope, ip_whitelist) "
                         "VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
                         {id, name, mcp_token_hash(token), compact_json_list(capabilities), db::opt(scope), nullptr}));
    return IssuedToken{std::move(id), std::move(name), std::move(token)};
}

Result<bool> revoke_mcp_token(db::Connection& connection, std::string_view id)
{
    // The revoked = 0 condition makes a second revoke change no row, so it answers false just as
    // an unknown id does.
    auto changed = TRY(db::execute(connection, "UPDATE mcp_token SET revoked = 1 WHERE id = ?1 AND revoked = 0", {id}));
    return changed != 0;
}

Result<void> revoke_issued_mcp_token(db::Connection& connection, std::string_view id)
{
    if (!TRY(revoke_mcp_token(connection, id)))
        return fail(AppError::not_found(fmt::format("token '{}' 不存在或已吊销", id)));
    return {};
}

Result<int64_t> count_mcp_audit_entries(db::Connection& connection)
{
    return db::query_one<int64_t>(connection, "SELECT COUNT(*) FROM audit_log WHERE source = ?1",
                                  {std::string_view{"mcp"}}, db::read_integer0);
}

std::string new_mcp_token_text()
{
    // hex_encode_32 takes a fixed 32-byte array, so the random bytes are copied into one; 32 bytes
    // give 64 hex digits.
    auto bytes = random_bytes(32);
    std::array<uint8_t, 32> raw{};
    std::memcpy(raw.data(), bytes.data(), raw.size());
    return hex_encode_32(raw);
}

// The digest is of the hex text itself, not of the raw bytes, so a presented token matches only
// when hashed in this same text form.
std::string mcp_token_hash(std::string_view token_text) { return hex_encode_32(sha256(token_text)); }

}  // namespace orvanta
