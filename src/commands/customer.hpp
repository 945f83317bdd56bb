#pragma once
// Review alert and buyer message commands of the customer-service page.

#include <optional>
#include <string>
#include <vector>

#include "commands/command.hpp"
#include "services/customer.hpp"

namespace orvanta::commands {

Result<std::string> add_review(AppState& state, ReviewAlertInput input);
db::Rows<ReviewAlert> list_reviews(db::Connection& connection, std::optional<std::string> store_id);
Result<void> set_review_status(AppState& state, std::string id, std::string status);
Result<std::string> save_buyer_message(AppState& state, BuyerMessageInput input);
db::Rows<BuyerMessage> list_buyer_messages(db::Connection& connection, std::optional<std::string> store_id);
Result<void> set_message_draft(AppState& state, std::string id, std::string draft);
Result<void> send_message_reply(AppState& state, std::string id, std::string reply);
// Not connected to a model yet: always fails, telling whether a key is set up.
Result<void> generate_message_reply(AppState& state, std::string id);
Result<CustomerStats> customer_stats(AppState& state, std::optional<std::string> store_id);

std::vector<Command> customer_commands();

}  // namespace orvanta::commands
