#pragma once
// What the bridge sends on for each line an MCP client writes.

#include <cstddef>
#include <string>
#include <string_view>

namespace orvanta::mcp {

// Deepest nesting of arrays and objects the bridge still reads as JSON.
constexpr std::size_t MAX_NESTING = 128;

// What is sent to the endpoint for one client line: when the whole line is
// one JSON object, that object with its member "token" set to `token`,
// written compactly with its members in byte order of their names; any other
// line (not JSON, not an object, nested too deeply, holding a NUL byte)
// exactly as read.
std::string outgoing_text(std::string const& line, std::string_view token);

// JSON-RPC error codes of the answers the bridge writes itself.
enum class ErrorCode {
    ParseError = -32700,
    InvalidRequest = -32600,
    InternalError = -32603,
    RequestTimeout = -32001,
};

// The bridge's own JSON-RPC error answer to a request line it could not
// relay, as one compact line in the bridge's member order: "error" (code and
// message), the request's "id" when the line is a JSON object whose id is a
// string or a number, else null, and "jsonrpc". `request_line` is empty when
// the request was never held whole.
std::string error_answer(std::string const& request_line, ErrorCode code, std::string_view message);

}  // namespace orvanta::mcp
