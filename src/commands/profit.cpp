#include "commands/profit.hpp"

#include "commands/dispatch.hpp"

namespace orvanta::commands {

// The import locks the connection a batch at a time itself: between batches
// the commands that waited behind it run on this worker.
Result<CostImportResult> import_product_costs(AppState& state, std::string store_id, std::string csv_text)
{
    return import_cost_csv(state.db, store_id, csv_text, between_batches);
}

}  // namespace orvanta::commands
