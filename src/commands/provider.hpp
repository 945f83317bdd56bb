#pragma once
// Provider account and model commands of the model settings, with the two
// connection tests that run on the worker pool.

#include <vector>

#include "commands/command.hpp"

namespace orvanta::commands {

std::vector<Command> provider_commands();

}  // namespace orvanta::commands
