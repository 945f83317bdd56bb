/*
 * Sends one chat turn to a model provider over either the Anthropic Messages protocol or the
 * OpenAI-compatible chat completions protocol, and checks a provider's /models endpoint.
 * chat_completion resolves the base URL from the trimmed endpoint or a lock-guarded default,
 * builds that protocol's request, hands it to http::perform, then checks status, JSON nesting
 * depth, parse and reply shape in that order. Each failure becomes an AppError. The default bases
 * are the only shared state, and they are copied out whole under a mutex. truncate_chars shortens
 * response bodies quoted in error messages by character rather than by byte.
 */
#include "services/provider/llm.hpp"

#include <mutex>

#include <fmt/core.h>
#include <nlohmann/json.hpp>
#include <unicode/utf8.h>

#include "ipc/json.hpp"
#include "services/provider/http_client.hpp"
#include "util/json_nesting.hpp"
#include "util/text.hpp"

namespace orvanta::provider::llm {

namespace {

// Plain (sorted) JSON objects: the request bodies go out with their keys in alphabetical order.
using SortedJson = nlohmann::json;

// The Anthropic body always carries max_tokens, so this fills in when the config gives none; the
// OpenAI body leaves the key out instead.
constexpr uint32_t ANTHROPIC_DEFAULT_MAX_TOKENS = 8192;
// Sent as the anthropic-version header on every Anthropic request.
constexpr std::string_view ANTHROPIC_VERSION = "2023-06-01";

// Guards s_bases, so a reader never sees a half-assigned pair while set_default_bases runs.
std::mutex s_bases_mutex;
DefaultBases s_bases;

// An indent of -1 gives one compact line, and the replace handler puts U+FFFD in place of invalid
// UTF-8 in strings instead of throwing.
std::string dump(SortedJson const& value) { return value.dump(-1, ' ', false, SortedJson::error_handler_t::replace); }

// Each transport stage gets its own message prefix, followed by the failure text.
AppError transport_error(http::Failure const& failure)
{
    switch (failure.stage) {
    case http::Stage::Build: return AppError::custom(fmt::format("HTTP 客户端初始化失败: {}", failure.text));
    case http::Stage::Send: return AppError::custom(fmt::format("请求失败: {}", failure.text));
    case http::Stage::Read: return AppError::custom(fmt::format("读取响应失败: {}", failure.text));
    }
    // Reached only for a stage value outside the three handled enumerators.
    must_not_happen("unknown transport stage");
}

http::Request anthropic_request(ChatConfig const& config, std::string const& base, std::string_view user_message,
                                std::optional<std::string_view> system_prompt)
{
    SortedJson body = {
        {"model", config.model},
        {"max_tokens", config.max_tokens.value_or(ANTHROPIC_DEFAULT_MAX_TOKENS)},
        {"messages", SortedJson::array({{{"role", "user"}, {"content", user_message}}})},
    };
    // The Anthropic protocol takes the system prompt as a top-level field, not as a message.
    if (system_prompt) body["system"] = *system_prompt;
    return http::Request{
        .method = "POST",
        .url = base + "/v1/messages",
        .headers = {{"x-api-key", config.api_key},
                    {"anthropic-version", std::string(ANTHROPIC_VERSION)},
                    {"Content-Type", "application/json"}},
        .body = dump(body),
    };
}

http::Request openai_request(ChatConfig const& config, std::string const& base, std::string_view user_message,
                             std::optional<std::string_view> system_prompt)
{
    SortedJson messages = SortedJson::array();
    // The system message has to come before the user message, so it is pushed first.
    if (system_prompt) messages.push_back({{"role", "system"}, {"content", *system_prompt}});
    messages.push_back({{"role", "user"}, {"content", user_message}});
    SortedJson body = {{"model", config.model}, {"messages", std::move(messages)}};
    // Temperature and max_tokens are sent only when set; otherwise the keys are absent.
    if (config.temperature) body["temperature"] = *config.temperature;
    if (config.max_tokens) body["max_tokens"] = *config.max_tokens;
    return http::Request{
        .method = "POST",
        .url = base + "/chat/completions",
        .headers = {{"Authorization", "Bearer " + config.api_key}, {"Content-Type", "application/json"}},
        .body = dump(body),
    };
}

// Lookups that pass null along: a null node, a non-object or a missing key all give nullptr, so
// reply_text can chain them without checks.
SortedJson const* member(SortedJson const* node, char const* key)
{
    if (!node || !node->is_object()) return nullptr;
    auto it = node->find(key);
    return it == node->end() ? nullptr : &*it;
}

// Gives nullptr for a null node, a non-array or an empty array.
SortedJson const* first(SortedJson const* node)
{
    if (!node || !node->is_array() || node->empty()) return nullptr;
    return &node->front();
}

// content[0].text or choices[0].message.content, when it is a string.
std::optional<std::string> reply_text(SortedJson const& body, bool anthropic)
{
    // For example, {"content":[{"text":"hi"}]} gives "hi", while {"content":[]} makes first return
    // null, and the chain ends in nullopt.
    auto const* node = anthropic ? member(first(member(&body, "content")), "text")
                                 : member(member(first(member(&body, "choices")), "message"), "content");
    // A null or numeric content counts as missing, just like an absent one.
    if (!node || !node->is_string()) return std::nullopt;
    return node->get<std::string>();
}

}  // namespace

DefaultBases default_bases()
{
    std::lock_guard lock(s_bases_mutex);
    return s_bases;
}

void set_default_bases(DefaultBases bases)
{
    std::lock_guard lock(s_bases_mutex);
    s_bases = std::move(bases);
}

std::string resolve_base_url(ChatConfig const& config)
{
    std::string base = config.endpoint ? text::trim(*config.endpoint) : std::string{};
    if (base.empty()) {
        auto defaults = default_bases();
        base = config.protocol == PROTOCOL_ANTHROPIC ? defaults.anthropic : defaults.openai;
    }
    while (!base.empty() && base.back() == '/') base.pop_back();
    return base;
}

Result<std::string> chat_completion(ChatConfig const& config, std::string_view user_message,
                                    std::optional<std::string_view> system_prompt)
{
    bool anthropic = config.protocol == PROTOCOL_ANTHROPIC;
    auto base = resolve_base_url(config);
    auto request = anthropic ? anthropic_request(config, base, user_message, system_prompt)
                             : openai_request(config, base, user_message, system_prompt);
    auto response = http::perform(request);
    // A failure to build, send or read the response returns before the status is looked at.
    if (!response) return fail(transport_error(response.error()));

    // Any non-2xx status is an error that quotes the first 300 characters of the body.
    if (response->status < 200 || response->status > 299)
        return fail(
            AppError::custom(fmt::format("模型返回 {}：{}", response->status, truncate_chars(response->body, 300))));
    // The depth check runs before parsing, so an overly nested body fails with its own error and
    // is never parsed.
    if (auto depth = ipc::check_json_depth(response->body); !depth) return fail(depth.error());
    SortedJson body;
    try {
        // Malformed JSON throws here and comes back as a JSON error rather than escaping.
        body = SortedJson::parse(response->body);
    } catch (SortedJson::exception const& e) {
        return fail(AppError::json(e.what()));
    }
    auto reply = reply_text(body, anthropic);
    // A well-formed body of the wrong shape quotes its first 200 characters.
    if (!reply) return fail(AppError::custom(fmt::format("响应缺少 content：{}", truncate_chars(response->body, 200))));
    return std::move(*reply);
}

Result<std::string> probe_models(ChatConfig const& config)
{
    // The Bearer header is sent whatever the config's protocol.
    auto request = http::Request{
        .method = "GET",
        .url = resolve_base_url(config) + "/models",
        .headers = {{"Authorization", "Bearer " + config.api_key}},
        .body = std::nullopt,
    };
    auto response = http::perform(request, http::BodyPolicy::SkipWhenSuccessful);
    // Stays 0 only if neither branch below sets it.
    long status = 0;
    std::string body;
    // A read failure still carries the status, so a failed probe reports its status with an empty
    // body; a build or send failure returns the transport error instead.
    if (response) {
        status = response->status;
        body = std::move(response->body);
    } else if (response.error().stage == http::Stage::Read) {
        status = response.error().status;  // an unreadable body of a failed probe reads as empty
    } else {
        return fail(transport_error(response.error()));
    }
    if (status >= 200 && status <= 299) return std::string("连接成功（/models 可访问）");
    return fail(AppError::custom(fmt::format("连接失败 {}：{}", status, truncate_chars(body, 200))));
}

// U8_FWD_1 advances the offset by one code point per count. For example, with "héllo" and n = 2 it
// passes 'h' (1 byte) and 'é' (2 bytes), reaching offset 3 and giving "hé…". With n = 0 a
// non-empty text becomes just "…".
std::string truncate_chars(std::string_view text, size_t n)
{
    auto const* bytes = reinterpret_cast<uint8_t const*>(text.data());
    // ICU's UTF-8 macros index with int32_t offsets.
    auto length = static_cast<int32_t>(text.size());
    int32_t offset = 0;
    for (size_t count = 0; count < n; ++count) {
        // The text ran out before n characters, so it comes back whole with no ellipsis.
        if (offset >= length) return std::string(text);
        U8_FWD_1(bytes, offset, length);
    }
    // The text has exactly n characters, so nothing was cut and no ellipsis is added.
    if (offset >= length) return std::string(text);
    return std::string(text.substr(0, static_cast<size_t>(offset))) + "…";
}

}  // namespace orvanta::provider::llm
