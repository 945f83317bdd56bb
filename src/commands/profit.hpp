#pragma once
// Product cost import and listing, the profit calculation and the active formula.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "commands/command.hpp"
#include "services/profit.hpp"

namespace orvanta::commands {

struct CostImportResult {
    int64_t imported = 0;
    int64_t failed = 0;
    std::vector<std::string> errors;  // one per failed row, in row order
};

// Data rows of the cost CSV written in one transaction.
inline constexpr size_t COST_IMPORT_BATCH_ROWS = 1000;

Result<CostImportResult> import_product_costs(AppState& state, std::string store_id, std::string csv_text);
Result<std::vector<ProductCost>> list_product_costs(AppState& state, std::string store_id);
Result<ProfitBreakdown> compute_profit(AppState& state, ProfitInput input);
Result<FormulaVersion> get_active_formula(AppState& state);

std::vector<Command> profit_commands();

}  // namespace orvanta::commands

ORVANTA_RECORD(orvanta::commands::CostImportResult,
               orvanta::ipc::field("imported", &orvanta::commands::CostImportResult::imported),
               orvanta::ipc::field("failed", &orvanta::commands::CostImportResult::failed),
               orvanta::ipc::field("errors", &orvanta::commands::CostImportResult::errors));
