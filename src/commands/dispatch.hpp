#pragma once
// The command handler: finds a command by exact name in the table's order,
// runs it and answers exactly once through the responder.

#include <span>
#include <string_view>

#include "commands/command.hpp"

namespace orvanta::commands {

// Every command in match order.
std::span<Command const> command_table();

// The names of the whole command set in match order, whether built or not.
std::span<std::string_view const> command_names();

// False when `name` is no command (nothing is answered; the shell answers
// "Command {} not found"). Every command answers later, from another thread:
// the network-bound ones from a small pool, all others from one serial
// worker that runs them one at a time in the order they were dispatched.
// With `pieces`, a large list answer goes there in pieces as it is written,
// and the responder then receives only their count.
bool dispatch(Context const& context, std::string_view name, Payload payload, Responder responder,
              ipc::PieceSink pieces = {});

// For shutdown, before the state goes away: waits for the command the serial
// worker is running and drops those still queued (they are never answered).
void stop_database_worker();

}  // namespace orvanta::commands
