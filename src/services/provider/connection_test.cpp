/*
 * Runs connection checks against a provider without storing anything. Chat checks send one fixed
 * prompt and report the reply, trimmed and cut to 60 characters; other checks go through
 * llm::probe_models. For a saved model, read_tested_model does the database part, and
 * test_model_call does the network part on the ChatConfig the caller builds in between.
 */
#include "services/provider/connection_test.hpp"

#include <fmt/core.h>

#include "services/provider/chat_config.hpp"
#include "services/provider/llm.hpp"
#include "services/provider/models.hpp"
#include "util/text.hpp"

namespace orvanta::provider {

namespace {

constexpr std::string_view TEST_MESSAGE = "Reply with the single word: pong";

Result<std::string> chat_test(ChatConfig const& config)
{
    auto reply = TRY(llm::chat_completion(config, TEST_MESSAGE, std::nullopt));
    return fmt::format("连接成功：{}", llm::truncate_chars(text::trim(reply), 60));
}

}  // namespace

Result<std::string> test_provider_config(std::string const& protocol, std::optional<std::string> const& endpoint,
                                         std::string const& api_key, std::optional<std::string> const& model)
{
    // A blank key is refused before any request is made.
    if (text::is_blank(api_key)) return fail(AppError::invalid_input("请先填写 API Key 再测试"));
    ChatConfig config{
        .protocol = protocol,
        .endpoint = endpoint,
        .api_key = api_key,
        .model = model.value_or(""),
        .temperature = std::nullopt,
        .max_tokens = std::nullopt,
    };
    // Exact comparison; any other protocol text, unknown ones included, falls through to the
    // probe.
    if (protocol == PROTOCOL_ANTHROPIC) {
        if (text::is_blank(config.model))
            return fail(AppError::invalid_input("Anthropic 无 /models 探测端点，请指定一个测试模型 id 再测"));
        return chat_test(config);
    }
    return llm::probe_models(config);
}

Result<StoredModelCall> read_tested_model(db::Connection& connection, std::string const& model_id)
{
    auto model = TRY(get_ai_model(connection, model_id));
    if (!model) return fail(AppError::not_found(fmt::format("模型不存在: {}", model_id)));
    return read_model_call(connection, std::move(*model));
}

Result<std::string> test_model_call(AiModel const& model, ChatConfig const& config)
{
    // A conversational kind is chatted with whatever its protocol; a non-conversational Anthropic
    // model gets an explanatory success text and no request is sent.
    if (is_conversational_kind(model.kind)) return chat_test(config);
    if (config.protocol == PROTOCOL_ANTHROPIC)
        return std::string("Anthropic 协议无 /models 探测端点；请用对话类模型验证连通性");
    return llm::probe_models(config);
}

}  // namespace orvanta::provider
