#include "commands/profit.hpp"

#include <fmt/core.h>

#include "random.hpp"
#include "services/cost_csv.hpp"
#include "services/csv.hpp"
#include "util/text.hpp"

namespace orvanta::commands {

namespace {

constexpr std::string_view COST_SOURCE_CSV = "manual_csv";

Result<void> require_store_id(std::string const& store_id)
{
    if (text::is_blank(store_id)) return fail(AppError::invalid_input("店铺不能为空"));
    return {};
}

}  // namespace

Result<CostImportResult> import_product_costs(AppState& state, std::string store_id, std::string csv_text)
{
    TRY_VOID(require_store_id(store_id));
    auto records = csv::read_records(csv_text, csv::Trim::All);
    CostImportResult result;
    if (records.empty()) return result;
    auto const& header = records.front().fields;
    for (size_t i = 1; i < records.size(); ++i) {
        auto const& record = records[i];
        // The header is row 1; a record spanning several lines is one row.
        auto row_number = record.position.record + 1;
        auto failed = [&](std::string message) {
            ++result.failed;
            result.errors.push_back(std::move(message));
        };
        auto row = decode_cost_row(header, record);
        if (!row) {
            failed(fmt::format("第{}行: 解析失败 {}", row_number, row.error()));
            continue;
        }
        // Fields are trimmed by the reader already.
        if (row->sku.empty() || row->currency.empty() || row->effective_from.empty()) {
            failed(fmt::format("第{}行: sku/currency/effective_from 不能为空", row_number));
            continue;
        }
        ProductCostWrite cost{
            .id = new_uuid(),
            .store_id = store_id,
            .sku = row->sku,
            .purchase_cost = row->purchase_cost.value_or(0),
            .head_freight = row->head_freight.value_or(0),
            .handling_fee = row->handling_fee.value_or(0),
            .supplier = row->supplier,
            .currency = row->currency,
            .effective_from = row->effective_from,
            .source = std::string(COST_SOURCE_CSV),
        };
        // Each row is its own write: rows before a failing one stay written.
        auto written = [&]() -> Result<void> {
            auto connection = TRY(lock_db(state.db));
            return upsert_product_cost(*connection, cost);
        }();
        if (!written) {
            failed(fmt::format("第{}行: {}", row_number, written.error().display()));
            continue;
        }
        ++result.imported;
    }
    return result;
}

Result<std::vector<ProductCost>> list_product_costs(AppState& state, std::string store_id)
{
    TRY_VOID(require_store_id(store_id));
    auto connection = TRY(lock_db(state.db));
    return query_product_costs(*connection, store_id);
}

Result<ProfitBreakdown> compute_profit(AppState& state, ProfitInput input)
{
    auto formula = TRY(get_active_formula(state));
    auto definition = TRY(parse_formula_definition(formula.definition));
    return compute_profit_breakdown(formula.version, definition, input);
}

Result<FormulaVersion> get_active_formula(AppState& state)
{
    auto connection = TRY(lock_db(state.db));
    return load_active_formula(*connection);
}

std::vector<Command> profit_commands()
{
    return {
        command<&import_product_costs>("import_product_costs", {"storeId", "csvText"}),
        command<&list_product_costs>("list_product_costs", {"storeId"}),
        command<&compute_profit>("compute_profit", {"input"}),
        command<&get_active_formula>("get_active_formula"),
    };
}

}  // namespace orvanta::commands
