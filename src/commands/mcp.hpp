#pragma once
// MCP command bodies: the checks of issuing and revoking a token.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "commands/command.hpp"
#include "services/mcp_tokens.hpp"

namespace orvanta::commands {

Result<IssuedToken> issue_mcp_token(db::Connection& connection, std::string name, std::vector<std::string> capabilities,
                                    std::optional<std::vector<std::string>> store_scope);
Result<void> revoke_mcp_token(db::Connection& connection, std::string id);

}  // namespace orvanta::commands
