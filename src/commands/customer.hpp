#pragma once
// Customer-service command bodies: the reply generation, which reads the
// message and the configured key before it answers.

#include <string>

#include "commands/command.hpp"
#include "services/customer.hpp"

namespace orvanta::commands {

// Not connected to a model yet: always fails, telling whether a key is set up.
Result<void> generate_message_reply(db::Connection& connection, std::string id);

}  // namespace orvanta::commands
