#pragma once
// Product costs in and out of a store: the cost CSV import, written in
// batches that let waiting commands run in between, and the store's list.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "error.hpp"
#include "ipc/record.hpp"
#include "services/profit.hpp"
#include "state.hpp"

namespace orvanta {

struct CostImportResult {
    int64_t imported = 0;
    int64_t failed = 0;
    std::vector<std::string> errors;  // one per failed row, in row order
};

// Data rows of the cost CSV written in one transaction.
inline constexpr size_t COST_IMPORT_BATCH_ROWS = 1000;

// Called after each whole batch, with the connection unlocked.
using BetweenBatches = std::function<BatchTurn()>;

// Writes each data row of `csv_text` as a cost version of the store. A row
// that cannot be read or lacks sku, currency or effective date is counted as
// failed with its message; the others are written a batch at a time, each
// batch under one lock and in one transaction. Stop from `between_batches`
// ends the import there, leaving whole batches behind; so does a connection
// that refuses writes (a restore staged meanwhile), whose reason the import
// then answers instead of a count. A write that fails because the database
// takes no more writes (a full disk, a file that cannot be written) ends the
// import too: the rows from there on count as failed, under one error.
Result<CostImportResult> import_cost_csv(DbMutex& db, std::string const& store_id, std::string const& csv_text,
                                         BetweenBatches const& between_batches);

// The store's cost versions (query_product_costs); the store must be named.
Result<std::vector<ProductCost>> list_product_costs(db::Connection& connection, std::string const& store_id);

}  // namespace orvanta

ORVANTA_RECORD(orvanta::CostImportResult, orvanta::ipc::field("imported", &orvanta::CostImportResult::imported),
               orvanta::ipc::field("failed", &orvanta::CostImportResult::failed),
               orvanta::ipc::field("errors", &orvanta::CostImportResult::errors));
