#include "commands/customer.hpp"

#include <fmt/core.h>

#include "services/config.hpp"
#include "util/text.hpp"

namespace orvanta::commands {

Result<std::string> add_review(AppState& state, ReviewAlertInput input)
{
    TRY_VOID(check_review_alert_input(input));
    auto connection = TRY(lock_db(state.db));
    return insert_review_alert(*connection, input);
}

db::Rows<ReviewAlert> list_reviews(db::Connection& connection, std::optional<std::string> store_id)
{
    return query_review_alerts(connection, std::move(store_id));
}

Result<void> set_review_status(AppState& state, std::string id, std::string status)
{
    if (!is_review_status(status)) return fail(AppError::invalid_input(fmt::format("非法评价状态: {}", status)));
    auto connection = TRY(lock_db(state.db));
    return set_review_alert_status(*connection, id, status);
}

Result<std::string> save_buyer_message(AppState& state, BuyerMessageInput input)
{
    TRY_VOID(check_buyer_message_input(input));
    auto connection = TRY(lock_db(state.db));
    return upsert_buyer_message(*connection, input);
}

db::Rows<BuyerMessage> list_buyer_messages(db::Connection& connection, std::optional<std::string> store_id)
{
    return query_buyer_messages(connection, std::move(store_id));
}

Result<void> set_message_draft(AppState& state, std::string id, std::string draft)
{
    if (text::is_blank(draft)) return fail(AppError::invalid_input("草稿不能为空"));
    auto connection = TRY(lock_db(state.db));
    return set_buyer_message_draft(*connection, id, draft);
}

Result<void> send_message_reply(AppState& state, std::string id, std::string reply)
{
    if (text::is_blank(reply)) return fail(AppError::invalid_input("回复内容不能为空"));
    auto connection = TRY(lock_db(state.db));
    return set_buyer_message_reply(*connection, id, reply);
}

Result<void> generate_message_reply(AppState& state, std::string id)
{
    std::optional<std::string> key;
    {
        auto connection = TRY(lock_db(state.db));
        if (!TRY(get_buyer_message(*connection, id)))
            return fail(AppError::not_found(fmt::format("消息不存在: {}", id)));
        key = TRY(config_get(*connection, config_keys::LLM_API_KEY_REF));
    }
    if (!key || text::is_blank(*key))
        return fail(AppError::custom("未配置 LLM Key：请在「设置 → 模型配置」填入后再用 AI 起草"));
    return fail(AppError::custom("AI 客服回复代理接入中：Key 已就绪，生成端点将在后续接入（送 LLM 前正文先脱敏）"));
}

Result<CustomerStats> customer_stats(AppState& state, std::optional<std::string> store_id)
{
    auto connection = TRY(lock_db(state.db));
    return count_customer_stats(*connection, store_id);
}

std::vector<Command> customer_commands()
{
    return {
        command<&add_review>("add_review", {"input"}),
        command<&list_reviews>("list_reviews", {"storeId"}),
        command<&set_review_status>("set_review_status", {"id", "status"}),
        command<&save_buyer_message>("save_buyer_message", {"input"}),
        command<&list_buyer_messages>("list_buyer_messages", {"storeId"}),
        command<&set_message_draft>("set_message_draft", {"id", "draft"}),
        command<&send_message_reply>("send_message_reply", {"id", "reply"}),
        command<&generate_message_reply>("generate_message_reply", {"id"}),
        command<&customer_stats>("customer_stats", {"storeId"}),
    };
}

}  // namespace orvanta::commands
