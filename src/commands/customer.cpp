#include "commands/customer.hpp"

#include <fmt/core.h>

#include "services/config.hpp"
#include "util/text.hpp"

namespace orvanta::commands {

Result<std::string> add_review(db::Connection& connection, ReviewAlertInput input)
{
    TRY_VOID(check_review_alert_input(input));
    return insert_review_alert(connection, input);
}

Result<void> set_review_status(db::Connection& connection, std::string id, std::string status)
{
    if (!is_review_status(status)) return fail(AppError::invalid_input(fmt::format("非法评价状态: {}", status)));
    return set_review_alert_status(connection, id, status);
}

Result<std::string> save_buyer_message(db::Connection& connection, BuyerMessageInput input)
{
    TRY_VOID(check_buyer_message_input(input));
    return upsert_buyer_message(connection, input);
}

Result<void> set_message_draft(db::Connection& connection, std::string id, std::string draft)
{
    if (text::is_blank(draft)) return fail(AppError::invalid_input("草稿不能为空"));
    return set_buyer_message_draft(connection, id, draft);
}

Result<void> send_message_reply(db::Connection& connection, std::string id, std::string reply)
{
    if (text::is_blank(reply)) return fail(AppError::invalid_input("回复内容不能为空"));
    return set_buyer_message_reply(connection, id, reply);
}

Result<void> generate_message_reply(db::Connection& connection, std::string id)
{
    if (!TRY(get_buyer_message(connection, id))) return fail(AppError::not_found(fmt::format("消息不存在: {}", id)));
    auto key = TRY(config_get(connection, config_keys::LLM_API_KEY_REF));
    if (!key || text::is_blank(*key))
        return fail(AppError::custom("未配置 LLM Key：请在「设置 → 模型配置」填入后再用 AI 起草"));
    return fail(AppError::custom("AI 客服回复代理接入中：Key 已就绪，生成端点将在后续接入（送 LLM 前正文先脱敏）"));
}

}  // namespace orvanta::commands
