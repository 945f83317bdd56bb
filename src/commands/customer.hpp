#pragma once
// Customer-service command bodies: the checks the review and buyer message
// service functions do not make themselves.

#include <string>

#include "commands/command.hpp"
#include "services/customer.hpp"

namespace orvanta::commands {

Result<std::string> add_review(db::Connection& connection, ReviewAlertInput input);
Result<void> set_review_status(db::Connection& connection, std::string id, std::string status);
Result<std::string> save_buyer_message(db::Connection& connection, BuyerMessageInput input);
Result<void> set_message_draft(db::Connection& connection, std::string id, std::string draft);
Result<void> send_message_reply(db::Connection& connection, std::string id, std::string reply);
// Not connected to a model yet: always fails, telling whether a key is set up.
Result<void> generate_message_reply(db::Connection& connection, std::string id);

}  // namespace orvanta::commands
