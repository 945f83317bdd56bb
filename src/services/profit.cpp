#include "services/profit.hpp"

#include <algorithm>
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

Result<std::optional<std::string>> read_opt_text0(db::Row const& row) { return row.opt_text(0); }

}  // namespace

// The store ids are found by seeking the store index from one id to the next
// rather than reading every entry.
std::string_view const SETTLEMENT_FIRST_STORE_SQL = "SELECT MIN(store_id) FROM settlement";
std::string_view const SETTLEMENT_NEXT_STORE_SQL = "SELECT MIN(store_id) FROM settlement WHERE store_id > ?1";
// CAST gives the double SQL arithmetic takes of the stored value.
std::string_view const SETTLEMENT_AMOUNTS_SQL =
    "SELECT rowid, CAST(amount AS REAL) FROM settlement WHERE store_id = ?1";

std::string_view const PRODUCT_COST_UPSERT_SQL =
    "INSERT INTO product_cost (id, store_id, sku, purchase_cost, head_freight, handling_fee, supplier, currency, "
    "effective_from, source) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10) "
    "ON CONFLICT(store_id, sku, effective_from) DO UPDATE SET purchase_cost = excluded.purchase_cost, "
    "head_freight = excluded.head_freight, handling_fee = excluded.handling_fee, supplier = excluded.supplier, "
    "currency = excluded.currency, source = excluded.source, updated_at = datetime('now','localtime')";

std::string product_cost_list_sql()
{
    return fmt::format("SELECT {} FROM product_cost WHERE store_id = ?1 ORDER BY sku, effective_from DESC",
                       COST_COLUMNS);
}

Result<void> upsert_product_cost(db::Connection& connection, ProductCostWrite const& cost)
{
    TRY_VOID(db::execute(connection, PRODUCT_COST_UPSERT_SQL,
                         {cost.id, cost.store_id, cost.sku, cost.purchase_cost, cost.head_freight, cost.handling_fee,
                          db::opt(cost.supplier), cost.currency, cost.effective_from, cost.source}));
    return {};
}

Result<void> upsert_product_costs(db::Connection& connection, std::vector<ProductCostWrite const*> const& costs)
{
    // One statement, prepared once, for all of them: preparing it again for
    // every row took most of the time of a large import.
    return db::with_statement(connection, PRODUCT_COST_UPSERT_SQL, {},
                              [&](SQLite::Statement& statement) -> Result<void> {
                                  for (auto const* cost : costs) {
                                      statement.reset();
                                      statement.bind(1, cost->id);
                                      statement.bind(2, cost->store_id);
                                      statement.bind(3, cost->sku);
                                      statement.bind(4, cost->purchase_cost);
                                      statement.bind(5, cost->head_freight);
                                      statement.bind(6, cost->handling_fee);
                                      if (cost->supplier) statement.bind(7, *cost->supplier);
                                      else statement.bind(7);
                                      statement.bind(8, cost->currency);
                                      statement.bind(9, cost->effective_from);
                                      statement.bind(10, cost->source);
                                      statement.exec();
                                  }
                                  return {};
                              });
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
    return db::query<ProductCost>(connection, product_cost_list_sql(), {store_id}, read_product_cost_row);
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

Result<ProfitBreakdown> compute_profit(db::Connection& connection, ProfitInput const& input)
{
    auto formula = TRY(load_active_formula(connection));
    auto definition = TRY(parse_formula_definition(formula.definition));
    return compute_profit_breakdown(formula.version, definition, input);
}

Result<SettlementTotals> settlement_totals_by_store(db::Connection& connection)
{
    struct Amount {
        int64_t rowid;
        double amount;
    };
    SettlementTotals totals;
    auto store_id =
        TRY(db::query_one<std::optional<std::string>>(connection, SETTLEMENT_FIRST_STORE_SQL, {}, read_opt_text0));
    while (store_id) {
        auto amounts = TRY(db::query<Amount>(connection, SETTLEMENT_AMOUNTS_SQL, {*store_id},
                                             [](db::Row const& row) -> Result<Amount> {
                                                 return Amount{TRY(row.integer(0)), TRY(row.real(1))};
                                             }));
        // The covering index hands the amounts over by size; they are added in
        // the order they were written, so a total is the same double whichever
        // way the rows are read.
        std::sort(amounts.begin(), amounts.end(), [](Amount const& a, Amount const& b) { return a.rowid < b.rowid; });
        double total = 0;
        for (auto const& amount : amounts) total += amount.amount;
        auto next = TRY(db::query_one<std::optional<std::string>>(connection, SETTLEMENT_NEXT_STORE_SQL, {*store_id},
                                                                  read_opt_text0));
        totals.insert_or_assign(std::move(*store_id), total);
        store_id = std::move(next);
    }
    return totals;
}

}  // namespace orvanta
