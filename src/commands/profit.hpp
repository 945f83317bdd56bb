#pragma once
// The cost import command body: it hands the cost import the seam that lets
// waiting commands run between its batches.

#include <string>

#include "commands/command.hpp"
#include "services/cost_import.hpp"

namespace orvanta::commands {

// The rows of one batch of the import.
using orvanta::COST_IMPORT_BATCH_ROWS;

Result<CostImportResult> import_product_costs(AppState& state, std::string store_id, std::string csv_text);

}  // namespace orvanta::commands
