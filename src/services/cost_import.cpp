#include "services/cost_import.hpp"

#include <fmt/core.h>

#include "logging.hpp"
#include "util/cost_csv.hpp"
#include "util/csv.hpp"
#include "util/random.hpp"
#include "util/text.hpp"

namespace orvanta {

namespace {

constexpr std::string_view COST_SOURCE_CSV = "manual_csv";

Result<void> require_store_id(std::string const& store_id)
{
    if (text::is_blank(store_id)) return fail(AppError::invalid_input("店铺不能为空"));
    return {};
}

}  // namespace

Result<CostImportResult> import_cost_csv(DbMutex& db, std::string const& store_id, std::string const& csv_text,
                                         BetweenBatches const& between_batches)
{
    TRY_VOID(require_store_id(store_id));
    auto records = csv::read_records(csv_text, csv::Trim::All);
    CostImportResult result;
    if (records.empty()) return result;
    auto const& header = records.front().fields;

    // One data row of a batch: either refused before writing, with its
    // message, or a write whose outcome the batch settles.
    struct Line {
        size_t row_number;
        std::optional<ProductCostWrite> cost;
        std::optional<std::string> error;
    };
    std::vector<Line> batch;
    batch.reserve(COST_IMPORT_BATCH_ROWS);

    auto log_stop = [&](std::string_view reason) {
        log::target(log::TARGET_LIB)
            .warn("成本导入在 {} 行数据后停止（导入 {}，失败 {}）：{}", result.imported + result.failed,
                  result.imported, result.failed, reason);
    };
    // Why the import ends before its last row, when it does.
    auto stopped = [&](std::string_view reason) {
        log_stop(reason);
        return fail(AppError::custom(fmt::format("成本导入已停止：{}", reason)));
    };

    // A write that fails because the database takes no more writes (a full
    // disk, a file that cannot be written) ends the import: every row after
    // it would fail the same way. Its row is the first one left unwritten.
    std::optional<AppError> unwritable;
    size_t unwritten_from = 0;

    // Answers the connection's refusal of writes, when it refuses them (a
    // staged restore does): the import then ends before the batch, and its
    // answer counts no row, since the rows written so far go with the
    // database the restore replaces.
    auto settle_batch = [&]() -> Result<void> {
        // The batch's writes commit together. When any of them fails, or the
        // commit does, nothing of it stays and every write runs again as its
        // own statement, so each row gets its own outcome: the answer never
        // counts a row that is not written, and an interrupted import leaves
        // whole batches behind.
        std::optional<AppError> refused;
        auto together = [&]() -> Result<void> {
            auto connection = TRY(lock_db(db));
            if (auto const& refusal = connection->write_refusal()) {
                refused = *refusal;
                return fail(*refusal);
            }
            std::vector<ProductCostWrite const*> costs;
            for (auto const& line : batch)
                if (line.cost) costs.push_back(&*line.cost);
            return db::in_transaction(*connection, [&] { return upsert_product_costs(*connection, costs); });
        }();
        if (refused) return stopped(refused->display());
        // The lines before `settled` have their outcome.
        size_t settled = batch.size();
        if (!together && together.error().unwritable()) {
            unwritable = together.error();
            settled = 0;
        }
        for (size_t i = 0; i < settled; ++i) {
            auto& line = batch[i];
            if (!line.cost || together) continue;
            auto written = [&]() -> Result<void> {
                auto connection = TRY(lock_db(db));
                return upsert_product_cost(*connection, *line.cost);
            }();
            if (written) continue;
            if (written.error().unwritable()) {
                unwritable = written.error();
                settled = i;
                break;
            }
            line.error = fmt::format("第{}行: {}", line.row_number, written.error().display());
        }
        if (unwritable) unwritten_from = batch[settled].row_number;
        for (size_t i = 0; i < settled; ++i) {
            auto& line = batch[i];
            if (!line.error) {
                ++result.imported;
                continue;
            }
            ++result.failed;
            result.errors.push_back(std::move(*line.error));
        }
        batch.clear();
        return {};
    };

    // The rows from the unwritten one to the end are counted as failed, under one error.
    auto end_unwritable = [&] {
        log_stop(unwritable->display());
        auto const left = static_cast<int64_t>(records.size() - 1) - result.imported - result.failed;
        result.failed += left;
        result.errors.push_back(
            fmt::format("第{}行起的 {} 行未导入，导入已停止: {}", unwritten_from, left, unwritable->display()));
        return result;
    };

    for (size_t i = 1; i < records.size(); ++i) {
        auto const& record = records[i];
        // The header is row 1; a record spanning several lines is one row.
        auto& line = batch.emplace_back(Line{record.position.record + 1, std::nullopt, std::nullopt});
        auto row = decode_cost_row(header, record);
        if (!row) {
            line.error = fmt::format("第{}行: 解析失败 {}", line.row_number, row.error());
        } else if (row->sku.empty() || row->currency.empty() || row->effective_from.empty()) {
            // Fields are trimmed by the reader already.
            line.error = fmt::format("第{}行: sku/currency/effective_from 不能为空", line.row_number);
        } else {
            line.cost = ProductCostWrite{
                .id = new_uuid(),
                .store_id = store_id,
                .sku = std::move(row->sku),
                .purchase_cost = row->purchase_cost.value_or(0),
                .head_freight = row->head_freight.value_or(0),
                .handling_fee = row->handling_fee.value_or(0),
                .supplier = std::move(row->supplier),
                .currency = std::move(row->currency),
                .effective_from = std::move(row->effective_from),
                .source = std::string(COST_SOURCE_CSV),
            };
        }
        if (batch.size() < COST_IMPORT_BATCH_ROWS) continue;
        TRY_VOID(settle_batch());
        if (unwritable) return end_unwritable();
        // Commands that came meanwhile run now; an ending program stops the
        // import here, after whole batches.
        if (between_batches() == BatchTurn::Stop) return stopped("程序正在退出或重启");
    }
    if (!batch.empty()) TRY_VOID(settle_batch());
    if (unwritable) return end_unwritable();
    return result;
}

Result<std::vector<ProductCost>> list_product_costs(db::Connection& connection, std::string const& store_id)
{
    TRY_VOID(require_store_id(store_id));
    return query_product_costs(connection, store_id);
}

}  // namespace orvanta
