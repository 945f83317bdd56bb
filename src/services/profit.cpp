#include "services/profit.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/core.h>

#include "database/record_columns.hpp"
#include "ipc/decode.hpp"
#include "ipc/json.hpp"

namespace orvanta {

namespace {

std::string const SELECT_PRODUCT_COSTS = fmt::format("SELECT {} FROM product_cost", db::select_list<ProductCost>());

// The lowest store id of the settlement rows (of those above ?1), or absent.
Result<std::optional<std::string>> read_store_id(db::Row const& row) { return row.opt_text("lowest_store_id"); }

}  // namespace

// The store ids are found by seeking the store index from one id to the next
// rather than reading every entry.
std::string_view const SETTLEMENT_FIRST_STORE_SQL = "SELECT MIN(store_id) AS lowest_store_id FROM settlement";
std::string_view const SETTLEMENT_NEXT_STORE_SQL =
    "SELECT MIN(store_id) AS lowest_store_id FROM settlement WHERE store_id > ?1";
// CAST gives the double SQL arithmetic takes of the stored value.
std::string_view const SETTLEMENT_AMOUNTS_SQL =
    "SELECT rowid AS row_id, CAST(amount AS REAL) AS amount FROM settlement WHERE store_id = ?1";

// A version already there keeps its id and has its amounts, supplier,
// currency and source replaced.
std::string const PRODUCT_COST_UPSERT_SQL = fmt::format(
    "INSERT INTO product_cost ({}) VALUES ({}) ON CONFLICT(store_id, sku, effective_from) DO UPDATE SET {}, "
    "updated_at = datetime('now','localtime')",
    db::insert_columns<ProductCostWrite>(), db::placeholders(db::column_names<ProductCostWrite>().size()),
    db::excluded_assignments<ProductCostWrite>({"id", "store_id", "sku", "effective_from"}));

std::string product_cost_list_sql()
{
    return fmt::format("{} WHERE store_id = ?1 ORDER BY sku, effective_from DESC", SELECT_PRODUCT_COSTS);
}

Result<void> upsert_product_cost(db::Connection& connection, ProductCostWrite const& cost)
{
    TRY_VOID(db::execute(connection, PRODUCT_COST_UPSERT_SQL, db::record_params(cost)));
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
                                      db::bind_record(statement, *cost);
                                      statement.exec();
                                  }
                                  return {};
                              });
}

Result<ProductCost> read_product_cost_row(db::Row const& row) { return db::read_record<ProductCost>(row); }

Result<std::vector<ProductCost>> query_product_costs(db::Connection& connection, std::string_view store_id)
{
    return db::query<ProductCost>(connection, product_cost_list_sql(), {store_id}, read_product_cost_row);
}

Result<FormulaVersion> load_active_formula(db::Connection& connection)
{
    static std::string const sql =
        fmt::format("SELECT {} FROM formula_version WHERE is_active = 1 ORDER BY version DESC LIMIT 1",
                    db::select_list<FormulaVersion>());
    auto formula = TRY(db::query_optional<FormulaVersion>(connection, sql, {}, db::read_record<FormulaVersion>));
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
        TRY(db::query_one<std::optional<std::string>>(connection, SETTLEMENT_FIRST_STORE_SQL, {}, read_store_id));
    while (store_id) {
        auto amounts = TRY(db::query<Amount>(connection, SETTLEMENT_AMOUNTS_SQL, {*store_id},
                                             [](db::Row const& row) -> Result<Amount> {
                                                 return Amount{TRY(row.integer("row_id")), TRY(row.real("amount"))};
                                             }));
        // The covering index hands the amounts over by size; they are added in
        // the order they were written, so a total is the same double whichever
        // way the rows are read.
        std::sort(amounts.begin(), amounts.end(), [](Amount const& a, Amount const& b) { return a.rowid < b.rowid; });
        double total = 0;
        for (auto const& amount : amounts) total += amount.amount;
        auto next = TRY(db::query_one<std::optional<std::string>>(connection, SETTLEMENT_NEXT_STORE_SQL, {*store_id},
                                                                  read_store_id));
        totals.insert_or_assign(std::move(*store_id), total);
        store_id = std::move(next);
    }
    return totals;
}

}  // namespace orvanta
