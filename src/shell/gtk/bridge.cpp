// The page bridge of App: the injected script, the messages the page posts
// (checked, then routed to a plugin or to the application's commands) and
// the events and channel messages sent back to the page.
#include <utility>

#include <fmt/core.h>

#include "logging.hpp"
#include "shell/bridge_protocol.hpp"
#include "shell/gtk/app.hpp"
#include "shell/gtk/courier.hpp"
#include "shell/gtk/scheme.hpp"

namespace orvanta::shell {

namespace {

// Calls the page's delivery function with the message as an argument, never as script text.
constexpr char const* DELIVER_BODY = "if (window.__ORVANTA__) window.__ORVANTA__.__deliver(message);";
// Hands one piece of a large answer to the request waiting for it.
constexpr char const* PIECE_BODY = "if (window.__ORVANTA__) window.__ORVANTA__.__piece(id, piece, kind);";

// A GVariant string over the text's own bytes (the encoder escapes every
// control character, so it holds no NUL), freed with the variant.
GVariant* take_variant_string(std::string text)
{
    auto* owned = new std::string(std::move(text));
    return g_variant_new_from_data(
        G_VARIANT_TYPE_STRING, owned->c_str(), owned->size() + 1, TRUE,
        [](gpointer data) { delete static_cast<std::string*>(data); }, owned);
}

using UserScriptPtr = GOwned<WebKitUserScript, webkit_user_script_unref>;
using ScriptReplyPtr = GOwned<WebKitScriptMessageReply, webkit_script_message_reply_unref>;

// The reply of one posted message; it must be answered exactly once, on the main thread.
struct PendingReply {
    PendingReply(WebKitScriptMessageReply* message, GRef<JSCContext> owner)
        : reply(webkit_script_message_reply_ref(message)), context(std::move(owner))
    {
    }

    ScriptReplyPtr reply;
    GRef<JSCContext> context;
};

void send_reply(std::shared_ptr<PendingReply> const& pending, commands::Answer answer)
{
    // The reply text is handed to WebKit as it is, without a copy of our own;
    // reading it from bytes of known size is also quicker for large answers
    // than from a C string.
    GBytesPtr bytes = take_bytes(bridge_reply(std::move(answer)));
    auto value = GRef<JSCValue>::adopt(jsc_value_new_string_from_bytes(pending->context.get(), bytes.get()));
    webkit_script_message_reply_return_value(pending->reply.get(), value.get());
}

}  // namespace

void App::install_bridge()
{
    m_content = GRef<WebKitUserContentManager>::adopt(webkit_user_content_manager_new());
    std::string handler_name(MESSAGE_HANDLER);
    webkit_user_content_manager_register_script_message_handler_with_reply(m_content.get(), handler_name.c_str(),
                                                                           nullptr);
    m_signals.push_back(connect_signal(m_content.get(), ("script-message-with-reply-received::" + handler_name).c_str(),
                                       on_script_message, this));

    std::vector<std::string_view> scripts;
    for (auto const& plugin : m_plugins)
        if (!plugin->page_script().empty()) scripts.push_back(plugin->page_script());
    auto origin = trusted_origin(m_config);
    auto source = bridge_script(m_invoke_key, origin, scripts);
    // Our pages only: the allow list matches the origin's host (ports are not part of the pattern).
    auto scheme_end = origin.find("://");
    auto host_start = scheme_end + 3;
    auto host = origin.substr(host_start, origin.find(':', host_start) - host_start);
    std::string pattern = origin.substr(0, host_start) + host + "/*";
    char const* allow_list[] = {pattern.c_str(), nullptr};
    UserScriptPtr script(webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list, nullptr));
    webkit_user_content_manager_add_script(m_content.get(), script.get());
}

gboolean App::on_script_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, App* self)
{
    auto pending = std::make_shared<PendingReply>(reply, GRef<JSCContext>::retain(jsc_value_get_context(value)));
    // Set once the request is known to be one whose answer may come in pieces.
    auto delivery = std::make_shared<std::pair<std::string, std::shared_ptr<Delivery>>>();
    Reply respond = [self, pending, delivery](commands::Answer answer) {
        // The one reply of the request, after its pieces when it has any.
        Courier::instance().reply(delivery->second, std::move(answer),
                                  [self, pending, delivery](commands::Answer last) {
                                      if (delivery->second) self->end_delivery(delivery->first, delivery->second);
                                      send_reply(pending, std::move(last));
                                  });
    };
    try {
        if (!self->m_view || !is_trusted_url(self->m_config, webkit_web_view_get_uri(self->m_view))) {
            respond(rejected("IPC message refused: the page is not of the application's origin"));
            return TRUE;
        }
        if (!jsc_value_is_string(value)) {
            respond(rejected("malformed IPC message: not a text"));
            return TRUE;
        }
        GBytesPtr text(jsc_value_to_string_as_bytes(value));
        gsize size = 0;
        auto const* data = static_cast<char const*>(g_bytes_get_data(text.get(), &size));
        auto request = parse_bridge_request(std::string_view(data, size));
        text.reset();
        if (!request) {
            respond(rejected(request.error()));
            return TRUE;
        }
        if (request->key != self->m_invoke_key) {
            respond(rejected("IPC message refused: invalid invoke key"));
            return TRUE;
        }
        if (auto dropped = cancelled_request(*request)) {
            self->abandon_delivery(*dropped);
            respond(commands::Answer{true, ipc::Json(nullptr)});
            return TRUE;
        }
        if (request->cmd == RELOAD_NOTICE_COMMAND) {
            // The seller is told once; a later load of the page, by the
            // seller's hand, loses nothing the seller was not told about.
            respond(commands::Answer{true, ipc::Json(self->m_reload_notice.take())});
            return TRUE;
        }
        ipc::PieceSink pieces;
        if (request->id) {
            delivery->first = *request->id;
            delivery->second = self->start_delivery(*request->id);
            pieces = [self, id = std::move(*request->id), owner = delivery->second](std::string piece,
                                                                                    ipc::PieceKind kind) {
                if (!owner->wanted()) return false;
                Courier::instance().post(
                    [self, id, piece = std::move(piece), kind](auto done) mutable {
                        self->deliver_piece(id, std::move(piece), kind, std::move(done));
                    },
                    owner);
                return true;
            };
        }
        self->route(request->cmd, std::move(request->args), respond, std::move(pieces));
    } catch (std::exception const& e) {
        respond(rejected(fmt::format("IPC failure: {}", e.what())));
    } catch (...) {
        respond(rejected("IPC failure"));
    }
    return TRUE;
}

std::shared_ptr<Delivery> App::start_delivery(std::string const& id)
{
    auto delivery = std::make_shared<Delivery>();
    // A second request under one id takes the name; the first still ends on its own.
    m_deliveries[id] = delivery;
    return delivery;
}

void App::end_delivery(std::string const& id, std::shared_ptr<Delivery> const& delivery)
{
    auto found = m_deliveries.find(id);
    if (found != m_deliveries.end() && found->second == delivery) m_deliveries.erase(found);
}

void App::abandon_delivery(std::string const& id)
{
    auto found = m_deliveries.find(id);
    if (found == m_deliveries.end()) return;
    found->second->abandon();
    m_deliveries.erase(found);
}

void App::abandon_deliveries()
{
    for (auto& [id, delivery] : m_deliveries) delivery->abandon();
    m_deliveries.clear();
}

void App::route(std::string const& cmd, ipc::Json args, Reply respond, ipc::PieceSink pieces)
{
    if (auto plugin = parse_plugin_command(cmd)) return route_plugin(*plugin, args, std::move(respond));
    if (m_bench) respond = exit_after_first_answer(std::move(respond));
    if (m_invoke && m_invoke(*this, cmd, commands::Payload{std::move(args)}, respond, std::move(pieces))) return;
    respond(rejected(fmt::format("Command {} not found", cmd)));
}

void App::route_plugin(PluginCommand const& command, ipc::Json const& args, Reply respond)
{
    if (!m_config.capability.allows(command)) return respond(rejected(CapabilityGate::refusal(command)));
    for (auto& plugin : m_plugins)
        if (plugin->name() == command.plugin) {
            if (plugin->handle(*this, command.command, args, respond)) return;
            break;
        }
    respond(rejected(not_supported(command.plugin, command.command)));
}

void App::emit(std::string_view event, ipc::Json payload) { deliver(event_message(event, std::move(payload))); }

void App::send_channel(int64_t channel, ipc::Json payload) { deliver(channel_message(channel, std::move(payload))); }

void App::deliver_piece(std::string const& id, std::string piece, ipc::PieceKind kind, std::function<void()> done)
{
    if (!m_view || !is_trusted_url(m_config, webkit_web_view_get_uri(m_view))) return done();
    auto arguments = variant_dict({{"id", g_variant_new_string(id.c_str())},
                                   {"piece", take_variant_string(std::move(piece))},
                                   {"kind", g_variant_new_string(ipc::piece_kind_name(kind))}});
    // Finished (run or failed) once the page has taken the piece.
    auto taken = [](GObject* view, GAsyncResult* result, gpointer data) {
        std::unique_ptr<std::function<void()>> next(static_cast<std::function<void()>*>(data));
        GError* error = nullptr;
        if (auto* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error))
            g_object_unref(value);
        if (error) g_error_free(error);
        (*next)();
    };
    webkit_web_view_call_async_javascript_function(m_view, PIECE_BODY, -1, arguments.get(), nullptr, nullptr, nullptr,
                                                   taken, new std::function<void()>(std::move(done)));
}

void App::deliver(ipc::Json const& message)
{
    if (!m_view || !is_trusted_url(m_config, webkit_web_view_get_uri(m_view))) return;
    auto arguments = variant_dict({{"message", take_variant_string(json_text(message))}});
    webkit_web_view_call_async_javascript_function(m_view, DELIVER_BODY, -1, arguments.get(), nullptr, nullptr, nullptr,
                                                   nullptr, nullptr);
}

}  // namespace orvanta::shell
