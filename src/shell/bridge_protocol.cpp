/*
 * Implements the page-to-native message format. Incoming text is size-checked, parsed and
 * validated into a BridgeRequest; cancel requests are recognised from it; answers are wrapped into
 * the {"ok","value"} or {"ok","pieces"} reply. Outgoing events and channel messages become JSON
 * objects, and the injected script is assembled from the core bridge function and its JSON
 * configuration. url_origin and is_of_origin give the exact origin comparison the shell uses.
 */
#include "shell/bridge_protocol.hpp"

#include <fmt/core.h>

namespace orvanta::shell {

extern char const CORE_BRIDGE_SCRIPT[];

// An indent of -1 gives compact single-line text, and the replace handler substitutes invalid
// UTF-8 instead of throwing.
std::string json_text(ipc::Json const& value)
{
    // ensure_ascii keeps U+2028/U+2029 and every other non-ASCII character escaped.
    return value.dump(-1, ' ', true, ipc::Json::error_handler_t::replace);
}

std::string oversized_message(size_t bytes)
{
    return fmt::format("invalid args for the command: the message is {} bytes, more than the {} bytes a command takes",
                       bytes, MAX_MESSAGE_BYTES);
}

std::expected<BridgeRequest, std::string> parse_bridge_request(std::string_view text)
{
    // The size check comes before parsing, so an oversized text is refused without being read.
    if (text.size() > MAX_MESSAGE_BYTES) return std::unexpected(oversized_message(text.size()));
    auto parsed = ipc::parse_payload(text);
    if (!parsed) return std::unexpected(fmt::format("malformed IPC message: {}", parsed.error().text()));
    auto& message = *parsed;
    if (!message.is_object()) return std::unexpected(std::string("malformed IPC message: not an object"));
    auto key = message.find("key");
    auto cmd = message.find("cmd");
    if (key == message.end() || !key->is_string()) return std::unexpected(std::string("missing invoke key"));
    if (cmd == message.end() || !cmd->is_string()) return std::unexpected(std::string("missing command name"));
    // args starts as an empty object and id as absent; the optional keys below only overwrite them
    // when present and not null.
    BridgeRequest request{key->get<std::string>(), cmd->get<std::string>(), ipc::Json::object(), std::nullopt};
    // A null args counts as none and leaves the empty object.
    if (auto args = message.find("args"); args != message.end() && !args->is_null()) request.args = std::move(*args);
    // A null id also counts as none; otherwise the id has to be a string of at most 64 bytes, or
    // the whole message is refused.
    if (auto id = message.find("id"); id != message.end() && !id->is_null()) {
        if (!id->is_string() || id->get_ref<std::string const&>().size() > MAX_REQUEST_ID_BYTES)
            return std::unexpected(std::string("malformed IPC message: the request id is not a short text"));
        request.id = id->get<std::string>();
    }
    return request;
}

std::optional<std::string> cancelled_request(BridgeRequest const& request)
{
    // Only a CANCEL_COMMAND whose args hold a string id names a request; anything else returns
    // nothing.
    if (request.cmd != CANCEL_COMMAND || !request.args.is_object()) return std::nullopt;
    auto id = request.args.find("id");
    if (id == request.args.end() || !id->is_string()) return std::nullopt;
    return id->get<std::string>();
}

std::string bridge_reply(commands::Answer answer)
{
    // fmt writes the bool as true or false, giving for example {"ok":true,"pieces":3}.
    if (auto const* pieces = std::get_if<commands::Pieces>(&answer.value))
        return fmt::format(R"({{"ok":{},"pieces":{}}})", answer.ok, pieces->count);
    std::string_view const head = answer.ok ? R"({"ok":true,"value":)" : R"({"ok":false,"value":)";
    if (auto* text = std::get_if<commands::JsonText>(&answer.value)) {
        // Written from records, so free of parser markers: the text itself
        // becomes the reply (moved within its own buffer, not copied anew).
        std::string reply = std::move(text->text);
        // One reservation makes room for the head and the closing brace, then the head is shifted
        // in at the front.
        reply.reserve(reply.size() + head.size() + 1);
        reply.insert(0, head);
        reply += '}';
        return reply;
    }
    std::string reply(head);
    // Markers are stripped before the value is written out as text.
    reply += json_text(ipc::without_markers(std::get<ipc::Json>(answer.value)));
    reply += '}';
    return reply;
}

std::optional<std::string> url_origin(std::string_view url)
{
    auto scheme_end = url.find("://");
    // No "://" (about:blank, data:) or an empty scheme ("://x") has no origin.
    if (scheme_end == std::string_view::npos || scheme_end == 0) return std::nullopt;
    auto authority_start = scheme_end + 3;
    auto authority_end = url.find_first_of("/?#", authority_start);
    auto authority =
        url.substr(authority_start,
                   authority_end == std::string_view::npos ? std::string_view::npos : authority_end - authority_start);
    // An empty authority, or one containing '@' (user information), yields no origin, so such a
    // URL never matches.
    if (authority.empty() || authority.find('@') != std::string_view::npos) return std::nullopt;
    std::string origin(url.substr(0, authority_start));
    origin += authority;
    // Lower-cases both scheme and authority, ASCII letters only.
    for (auto& c : origin)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return origin;
}

bool is_of_origin(std::string_view url, std::string_view origin)
{
    // A URL without an origin never matches.
    auto own = url_origin(url);
    return own && *own == origin;
}

std::string bridge_script(std::string_view invoke_key, std::string_view origin,
                          std::vector<std::string_view> const& plugin_scripts)
{
    // Each key here is one of the config fields the core script reads: config.key, config.origin,
    // config.handler and so on.
    ipc::Json config = {{"key", invoke_key},
                        {"origin", origin},
                        {"handler", MESSAGE_HANDLER},
                        {"maxMessage", MAX_MESSAGE_BYTES},
                        {"cancel", CANCEL_COMMAND},
                        {"cancelled", commands::ABANDONED_ANSWER},
                        {"reloadNotice", RELOAD_NOTICE_COMMAND}};
    // Wraps the function text in parentheses and calls it at once with the configuration as its
    // JSON argument: "(function (config) {...})({...});".
    std::string script = fmt::format("({})({});\n", CORE_BRIDGE_SCRIPT, json_text(config));
    // Plugin scripts follow the core bridge as they are, each ending with a newline, so they run
    // after window.__ORVANTA__ is defined.
    for (auto plugin_script : plugin_scripts) {
        script += plugin_script;
        script += '\n';
    }
    return script;
}

// The form the script's deliver routes by event name to every listener of that event.
ipc::Json event_message(std::string_view event, ipc::Json payload)
{
    return {{"kind", "event"}, {"event", event}, {"payload", std::move(payload)}};
}

// The form deliver routes to the Channel whose numeric id matches.
ipc::Json channel_message(int64_t channel, ipc::Json payload)
{
    return {{"kind", "channel"}, {"id", channel}, {"payload", std::move(payload)}};
}

}  // namespace orvanta::shell
