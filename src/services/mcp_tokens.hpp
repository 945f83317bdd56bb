#pragma once
// Scoped access tokens for outside MCP agents: the fixed capability table,
// the listed and issued forms of a token, and the token text and its digest.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "database/db.hpp"
#include "error.hpp"
#include "ipc/record.hpp"

namespace orvanta {

struct Capability {
    std::string key;
    std::string title;
    std::string description;
    bool write = false;
};

// The seven capabilities, in their fixed order: the only valid capability keys.
std::span<Capability const> mcp_capabilities();
bool is_mcp_capability(std::string_view key);

// A token as listed; the token text itself is never part of it.
struct McpToken {
    std::string id;
    std::string name;
    std::vector<std::string> capabilities;
    std::optional<std::vector<std::string>> store_scope;
    bool revoked = false;
    std::string created_at;
    std::optional<std::string> last_used_at;
};

// The answer of issuing: the only place a token text ever leaves the program.
struct IssuedToken {
    std::string id;
    std::string name;
    std::string token;
};

// Reads a token row with its capabilities and store_scope columns: an
// unparsable capabilities list as empty, an unparsable or NULL scope as null.
Result<McpToken> read_mcp_token_row(db::Row const& row);

// Every token, newest first.
Result<std::vector<McpToken>> list_mcp_tokens(db::Connection& connection);

// Stores a new token for `name`, trimmed, and answers it with its text; only
// its digest is kept. InvalidInput, storing nothing, for a blank name, no
// capability or one that is not a capability key.
Result<IssuedToken> insert_mcp_token(db::Connection& connection, std::string name,
                                     std::vector<std::string> const& capabilities,
                                     std::optional<std::vector<std::string>> const& store_scope);

// Revokes a live token; false when there is no such token or it was revoked already.
Result<bool> revoke_mcp_token(db::Connection& connection, std::string_view id);
// The same, with NotFound when there is no such live token.
Result<void> revoke_issued_mcp_token(db::Connection& connection, std::string_view id);

// How many audit entries the MCP bridge has written.
Result<int64_t> count_mcp_audit_entries(db::Connection& connection);

// A new token: 32 secure random bytes as 64 lowercase hex digits.
std::string new_mcp_token_text();

// What the table stores for a token: hex SHA-256 of its 64 ASCII characters.
std::string mcp_token_hash(std::string_view token_text);

}  // namespace orvanta

ORVANTA_RECORD(orvanta::Capability, orvanta::ipc::field("key", &orvanta::Capability::key),
               orvanta::ipc::field("title", &orvanta::Capability::title),
               orvanta::ipc::field("description", &orvanta::Capability::description),
               orvanta::ipc::field("write", &orvanta::Capability::write));
ORVANTA_RECORD(orvanta::McpToken, orvanta::ipc::field("id", &orvanta::McpToken::id),
               orvanta::ipc::field("name", &orvanta::McpToken::name),
               orvanta::ipc::field("capabilities", &orvanta::McpToken::capabilities).no_column(),
               orvanta::ipc::field("storeScope", &orvanta::McpToken::store_scope).no_column(),
               orvanta::ipc::field("revoked", &orvanta::McpToken::revoked),
               orvanta::ipc::field("createdAt", &orvanta::McpToken::created_at),
               orvanta::ipc::field("lastUsedAt", &orvanta::McpToken::last_used_at));
ORVANTA_RECORD(orvanta::IssuedToken, orvanta::ipc::field("id", &orvanta::IssuedToken::id),
               orvanta::ipc::field("name", &orvanta::IssuedToken::name),
               orvanta::ipc::field("token", &orvanta::IssuedToken::token));
