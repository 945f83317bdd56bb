/*
 * Checks that the message exists and that an LLM key is configured, then still fails, with text
 * saying generation is not yet connected.
 */
#include "commands/customer.hpp"

#include <fmt/core.h>

#include "services/config.hpp"
#include "util/text.hpp"

namespace orvanta::commands {

Result<void> generate_message_reply(db::Connection& connection, std::string id)
{
    if (!TRY(get_buyer_message(connection, id))) return fail(AppError::not_found(fmt::format("消息不存在: {}", id)));
    auto key = TRY(config_get(connection, config_keys::LLM_API_KEY_REF));
    // An absent key and a blank one get the same error.
    if (!key || text::is_blank(*key))
        return fail(AppError::custom("未配置 LLM Key：请在「设置 → 模型配置」填入后再用 AI 起草"));
    return fail(AppError::custom("AI 客服回复代理接入中：Key 已就绪，生成端点将在后续接入（送 LLM 前正文先脱敏）"));
}

}  // namespace orvanta::commands
