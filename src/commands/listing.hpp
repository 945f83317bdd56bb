#pragma once
// Listing draft commands of the listing page; generation runs on the worker pool.

#include <vector>

#include "commands/command.hpp"

namespace orvanta::commands {

std::vector<Command> listing_commands();

}  // namespace orvanta::commands
