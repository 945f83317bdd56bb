#pragma once
// The page-to-native message format. The page posts one JSON text per
// request: {"key": invoke key, "cmd": name, "args": object, "id": request id}.
// The native side answers {"ok": true, "value": v} or {"ok": false, "value":
// rejection}; the injected script resolves with v or rejects with the
// rejection as it is. A large answer first goes to the page in pieces
// addressed to the request's id, each with its kind (see ipc::PieceKind); the
// reply then says how many: {"ok": true, "pieces": n}, and the script
// resolves with the value the pieces make.
// The page drops a request it no longer wants (a newer request took its
// place, or the page that asked left) with {"key", "cmd": CANCEL_COMMAND,
// "args": {"id": request id}}: the rest of its answer is not sent, and the
// request's reply still comes, the command's own outcome unless the answer
// was cut (then the rejection commands::ABANDONED_ANSWER).
// The page asks once at its start whether it was loaded anew because the
// page's web process ended, with {"key", "cmd": RELOAD_NOTICE_COMMAND}: the
// answer is true only for the first ask after such a reload.
// Native-to-page messages are {"kind": "event"|"channel", ...}, handed to the
// page as function arguments, never pasted into script text.

#include <optional>
#include <string>
#include <string_view>

#include "commands/command.hpp"
#include "ipc/json.hpp"

namespace orvanta::shell {

// The name under which the page's script message handler is registered.
inline constexpr std::string_view MESSAGE_HANDLER = "orvanta";

// No command takes a message this long (the largest, a cost import of a
// million lines, is about 55 MB); a longer one is refused unread.
inline constexpr size_t MAX_MESSAGE_BYTES = size_t{64} * 1024 * 1024;

// Request ids are the page's own short texts.
inline constexpr size_t MAX_REQUEST_ID_BYTES = 64;

// No command has this name: the page's request to drop a request.
inline constexpr std::string_view CANCEL_COMMAND = "__cancel";
// No command has this name either: the page's ask whether it was loaded
// anew because its web process ended.
inline constexpr std::string_view RELOAD_NOTICE_COMMAND = "__reload_notice";

struct BridgeRequest {
    std::string key;
    std::string cmd;
    ipc::Json args;                 // an object (empty when the page sent none)
    std::optional<std::string> id;  // absent: the answer comes whole
};

// The rejection of a message longer than MAX_MESSAGE_BYTES.
std::string oversized_message(size_t bytes);

// Decodes one posted message; the error is the rejection text.
std::expected<BridgeRequest, std::string> parse_bridge_request(std::string_view text);

// The id of the request that `request` drops, when it is the page's request
// to drop one; nothing for every other request.
std::optional<std::string> cancelled_request(BridgeRequest const& request);

// The reply text for one answer. Invalid UTF-8 in texts is replaced, never thrown.
std::string bridge_reply(commands::Answer answer);

// JSON text of a value for the page (never throws on invalid UTF-8).
std::string json_text(ipc::Json const& value);

// "scheme://host[:port]" of an absolute URL, lower-cased; nothing for URLs
// without an authority (about:blank, data:, file paths).
std::optional<std::string> url_origin(std::string_view url);

// Whether the page at `url` is of the origin `origin` ("scheme://host[:port]",
// lower-case): its own origin must equal it exactly, so a longer host, another
// port or user information never passes.
bool is_of_origin(std::string_view url, std::string_view origin);

// The script injected at document start into our own pages: the core bridge
// followed by each plugin's page script. Every value is placed as JSON data.
// `origin` is the only page origin in which the bridge defines itself.
std::string bridge_script(std::string_view invoke_key, std::string_view origin,
                          std::vector<std::string_view> const& plugin_scripts);

// Events and channel messages for the page.
ipc::Json event_message(std::string_view event, ipc::Json payload);
ipc::Json channel_message(int64_t channel, ipc::Json payload);

}  // namespace orvanta::shell
