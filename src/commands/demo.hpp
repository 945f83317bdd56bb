#pragma once
// Demonstration data commands: whether the set is present, seed it, clear it.

#include <vector>

#include "commands/command.hpp"
#include "services/demo_data.hpp"

namespace orvanta::commands {

Result<bool> is_demo_seeded(AppState& state);
Result<DemoSummary> seed_demo_data(AppState& state);
Result<void> clear_demo_data(AppState& state);

std::vector<Command> demo_commands();

}  // namespace orvanta::commands
