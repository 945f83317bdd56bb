#pragma once
// The command handler: finds a command by exact name in the table's order,
// runs it and answers exactly once through the responder.

#include <span>
#include <string_view>

#include "commands/command.hpp"

namespace orvanta::commands {

// Every command in match order.
std::span<Command const> command_table();

// The names of the command table's rows, in match order.
std::span<std::string_view const> command_names();

// False when `name` is no command (nothing is answered; the shell answers
// "Command {} not found"). Every command answers later, from another thread:
// the network-bound ones from a small pool, all others from one serial
// worker that runs them one at a time in the order they were dispatched.
// With `pieces`, a large list answer goes there in pieces as it is written,
// and the responder then receives only their count.
bool dispatch(Context const& context, std::string_view name, Payload payload, Responder responder,
              ipc::PieceSink pieces = {});

// For shutdown and restart, before the state goes away: the serial worker
// takes no further command, asks the running one to stop at its next batch
// boundary and waits for it. Queued commands stay queued, unanswered.
void stop_database_worker();
// After a restart that failed: the worker takes commands again, queued ones first.
void resume_database_worker();

// For long commands, between two whole batches of their work: on a worker
// thread, the commands that were waiting behind this one run now, in their
// order. Stop means the program is ending: the command stops at this
// boundary. Off the workers (a body called directly) it only answers Continue.
BatchTurn between_batches();

}  // namespace orvanta::commands
