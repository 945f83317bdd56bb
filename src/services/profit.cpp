#include "services/profit.hpp"

#include <cmath>
#include <limits>

#include <fmt/core.h>

#include "ipc/decode.hpp"
#include "ipc/json.hpp"

namespace orvanta {

namespace {

constexpr std::string_view COST_COLUMNS =
    "id, store_id, sku, purchase_cost, head_freight, handling_fee, supplier, currency, effective_from, source, "
    "created_at, updated_at";

}  // namespace

Result<void> upsert_product_cost(db::Connection& connection, ProductCostWrite const& cost)
{
    TRY_VOID(db::execute(
        connection,
        "INSERT INTO product_cost (id, store_id, sku, purchase_cost, head_freight, handling_fee, supplier, currency, "
        "effective_from, source) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10) "
        "ON CONFLICT(store_id, sku, effective_from) DO UPDATE SET purchase_cost = excluded.purchase_cost, "
        "head_freight = excluded.head_freight, handling_fee = excluded.handling_fee, supplier = excluded.supplier, "
        "currency = excluded.currency, source = excluded.source, updated_at = datetime('now','localtime')",
        {cost.id, cost.store_id, cost.sku, cost.purchase_cost, cost.head_freight, cost.handling_fee,
         db::opt(cost.supplier), cost.currency, cost.effective_from, cost.source}));
    return {};
}

Result<ProductCost> read_product_cost_row(db::Row const& row)
{
    return ProductCost{
        .id = TRY(row.text(0)),
        .store_id = TRY(row.text(1)),
        .sku = TRY(row.text(2)),
        .purchase_cost = TRY(row.real(3)),
        .head_freight = TRY(row.real(4)),
        .handling_fee = TRY(row.real(5)),
        .supplier = TRY(row.opt_text(6)),
        .currency = TRY(row.text(7)),
        .effective_from = TRY(row.text(8)),
        .source = TRY(row.text(9)),
        .created_at = TRY(row.text(10)),
        .updated_at = TRY(row.text(11)),
    };
}

Result<std::vector<ProductCost>> query_product_costs(db::Connection& connection, std::string_view store_id)
{
    return db::query<ProductCost>(
        connection,
        fmt::format("SELECT {} FROM product_cost WHERE store_id = ?1 ORDER BY sku, effective_from DESC", COST_COLUMNS),
        {store_id}, read_product_cost_row);
}

Result<FormulaVersion> load_active_formula(db::Connection& connection)
{
    auto formula = TRY(db::query_optional<FormulaVersion>(
        connection,
        "SELECT version, name, definition, is_active FROM formula_version WHERE is_active = 1 "
        "ORDER BY version DESC LIMIT 1",
        {}, [](db::Row const& row) -> Result<FormulaVersion> {
            return FormulaVersion{
                .version = TRY(row.integer(0)),
                .name = TRY(row.text(1)),
                .definition = TRY(row.text(2)),
                .is_active = TRY(row.integer(3)) != 0,
            };
        }));
    if (!formula) return fail(AppError::custom("无启用的利润口径"));
    return std::move(*formula);
}

Result<FormulaDefinition> parse_formula_definition(std::string_view definition)
{
    auto json = TRY(ipc::parse_payload(definition));
    auto decoded = ipc::decode<FormulaDefinition>(json);
    if (!decoded) return fail(AppError::json(decoded.error()));
    return std::move(*decoded);
}

double sum_component_amounts(ComponentAmounts const& components, std::vector<std::string> const& names)
{
    double total = 0;
    for (auto const& name : names)
        if (auto it = components.find(name); it != components.end()) total += it->second;
    return total;
}

ProfitBreakdown compute_profit_breakdown(int64_t formula_version, FormulaDefinition const& formula,
                                         ProfitInput const& input)
{
    double total_deduct = sum_component_amounts(input.components, formula.deduct);
    double total_add_back = sum_component_amounts(input.components, formula.add_back);
    double net_profit = (input.revenue - total_deduct) + total_add_back;
    double margin = std::abs(input.revenue) > std::numeric_limits<double>::epsilon() ? net_profit / input.revenue : 0;
    return ProfitBreakdown{
        .revenue = input.revenue,
        .total_deduct = total_deduct,
        .total_add_back = total_add_back,
        .net_profit = net_profit,
        .profit_margin = margin,
        .formula_version = formula_version,
    };
}

Result<SettlementTotals> settlement_totals_by_store(db::Connection& connection)
{
    struct Total {
        std::string store_id;
        double amount;
    };
    auto rows = TRY(db::query<Total>(connection,
                                     "SELECT store_id, COALESCE(SUM(amount), 0) FROM settlement GROUP BY store_id",
                                     {}, [](db::Row const& row) -> Result<Total> {
                                         return Total{TRY(row.text(0)), TRY(row.real(1))};
                                     }));
    SettlementTotals totals;
    for (auto& row : rows) totals.insert_or_assign(std::move(row.store_id), row.amount);
    return totals;
}

}  // namespace orvanta
