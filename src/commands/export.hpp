#pragma once
// The CSV export command: a table the page supplies, written under "exports".

#include <string>
#include <vector>

#include "commands/command.hpp"

namespace orvanta::commands {

Result<std::string> export_csv(AppHandle const& app, std::string filename, std::vector<std::string> headers,
                               std::vector<std::vector<std::string>> rows);

}  // namespace orvanta::commands
