#pragma once
// The money side of a store: versioned product costs, the versioned profit
// formula and the per-store settlement totals. Functions take a locked
// connection so callers can run them inside a transaction.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "database/db.hpp"
#include "error.hpp"
#include "ipc/record.hpp"

namespace orvanta {

struct ProductCost {
    std::string id;
    std::string store_id;
    std::string sku;
    double purchase_cost = 0;
    double head_freight = 0;
    double handling_fee = 0;
    std::optional<std::string> supplier;
    std::string currency;
    std::string effective_from;
    std::string source;
    std::string created_at;
    std::string updated_at;
};

// One cost version to write. `id` is used only when the (store, SKU,
// effective-from) triple is new; otherwise the existing row keeps its id.
struct ProductCostWrite {
    std::string id;
    std::string store_id;
    std::string sku;
    double purchase_cost = 0;
    double head_freight = 0;
    double handling_fee = 0;
    std::optional<std::string> supplier;
    std::string currency;
    std::string effective_from;
    std::string source;
};

struct FormulaVersion {
    int64_t version = 0;
    std::string name;
    std::string definition;  // the stored FormulaDefinition JSON, passed on unparsed
    bool is_active = false;
};

// Which named components a formula deducts from revenue and which it adds back.
struct FormulaDefinition {
    std::vector<std::string> deduct;
    std::vector<std::string> add_back;
};

using ComponentAmounts = std::map<std::string, double>;

struct ProfitInput {
    double revenue = 0;
    ComponentAmounts components;
};

struct ProfitBreakdown {
    double revenue = 0;
    double total_deduct = 0;
    double total_add_back = 0;
    double net_profit = 0;
    double profit_margin = 0;
    int64_t formula_version = 0;
};

// Settlement amounts summed per store id, for every store id that has a settlement row.
using SettlementTotals = std::map<std::string, double>;

// The upsert of one cost; ?1 to ?10 are the ProductCostWrite fields in order.
extern std::string const PRODUCT_COST_UPSERT_SQL;
Result<void> upsert_product_cost(db::Connection& connection, ProductCostWrite const& cost);
// upsert_product_cost for each, in order; stops at the first failure (the
// caller's transaction decides what stays).
Result<void> upsert_product_costs(db::Connection& connection, std::vector<ProductCostWrite const*> const& costs);
Result<ProductCost> read_product_cost_row(db::Row const& row);
// The read of query_product_costs.
std::string product_cost_list_sql();
// A store's cost versions by SKU, the newest effective date first.
Result<std::vector<ProductCost>> query_product_costs(db::Connection& connection, std::string_view store_id);

// The active formula with the highest version; Custom "无启用的利润口径" when none is active.
Result<FormulaVersion> load_active_formula(db::Connection& connection);
// The formula's definition text read as a FormulaDefinition; Json on failure.
Result<FormulaDefinition> parse_formula_definition(std::string_view definition);

// The sum of the amounts named by `names`, in order; a missing name counts 0
// and a name listed twice counts twice.
double sum_component_amounts(ComponentAmounts const& components, std::vector<std::string> const& names);
ProfitBreakdown compute_profit_breakdown(int64_t formula_version, FormulaDefinition const& formula,
                                         ProfitInput const& input);

// The breakdown of `input` by the active formula (load_active_formula).
Result<ProfitBreakdown> compute_profit(db::Connection& connection, ProfitInput const& input);

// The reads behind settlement_totals_by_store: the lowest store id with a
// settlement row, the next one above ?1, and the amounts of store ?1.
extern std::string_view const SETTLEMENT_FIRST_STORE_SQL;
extern std::string_view const SETTLEMENT_NEXT_STORE_SQL;
extern std::string_view const SETTLEMENT_AMOUNTS_SQL;
// Each store's amounts added up in the order the rows were written.
Result<SettlementTotals> settlement_totals_by_store(db::Connection& connection);

}  // namespace orvanta

ORVANTA_RECORD(orvanta::ProductCost, orvanta::ipc::field("id", &orvanta::ProductCost::id),
               orvanta::ipc::field("storeId", &orvanta::ProductCost::store_id),
               orvanta::ipc::field("sku", &orvanta::ProductCost::sku),
               orvanta::ipc::field("purchaseCost", &orvanta::ProductCost::purchase_cost),
               orvanta::ipc::field("headFreight", &orvanta::ProductCost::head_freight),
               orvanta::ipc::field("handlingFee", &orvanta::ProductCost::handling_fee),
               orvanta::ipc::field("supplier", &orvanta::ProductCost::supplier),
               orvanta::ipc::field("currency", &orvanta::ProductCost::currency),
               orvanta::ipc::field("effectiveFrom", &orvanta::ProductCost::effective_from),
               orvanta::ipc::field("source", &orvanta::ProductCost::source),
               orvanta::ipc::field("createdAt", &orvanta::ProductCost::created_at),
               orvanta::ipc::field("updatedAt", &orvanta::ProductCost::updated_at));

ORVANTA_RECORD(orvanta::ProductCostWrite, orvanta::ipc::field("id", &orvanta::ProductCostWrite::id),
               orvanta::ipc::field("storeId", &orvanta::ProductCostWrite::store_id),
               orvanta::ipc::field("sku", &orvanta::ProductCostWrite::sku),
               orvanta::ipc::field("purchaseCost", &orvanta::ProductCostWrite::purchase_cost),
               orvanta::ipc::field("headFreight", &orvanta::ProductCostWrite::head_freight),
               orvanta::ipc::field("handlingFee", &orvanta::ProductCostWrite::handling_fee),
               orvanta::ipc::field("supplier", &orvanta::ProductCostWrite::supplier),
               orvanta::ipc::field("currency", &orvanta::ProductCostWrite::currency),
               orvanta::ipc::field("effectiveFrom", &orvanta::ProductCostWrite::effective_from),
               orvanta::ipc::field("source", &orvanta::ProductCostWrite::source));

ORVANTA_RECORD(orvanta::FormulaVersion, orvanta::ipc::field("version", &orvanta::FormulaVersion::version),
               orvanta::ipc::field("name", &orvanta::FormulaVersion::name),
               orvanta::ipc::field("definition", &orvanta::FormulaVersion::definition),
               orvanta::ipc::field("isActive", &orvanta::FormulaVersion::is_active));

ORVANTA_RECORD(orvanta::FormulaDefinition, orvanta::ipc::defaulted("deduct", &orvanta::FormulaDefinition::deduct),
               orvanta::ipc::defaulted("add_back", &orvanta::FormulaDefinition::add_back));

ORVANTA_RECORD(orvanta::ProfitInput, orvanta::ipc::field("revenue", &orvanta::ProfitInput::revenue),
               orvanta::ipc::defaulted("components", &orvanta::ProfitInput::components));

ORVANTA_RECORD(orvanta::ProfitBreakdown, orvanta::ipc::field("revenue", &orvanta::ProfitBreakdown::revenue),
               orvanta::ipc::field("totalDeduct", &orvanta::ProfitBreakdown::total_deduct),
               orvanta::ipc::field("totalAddBack", &orvanta::ProfitBreakdown::total_add_back),
               orvanta::ipc::field("netProfit", &orvanta::ProfitBreakdown::net_profit),
               orvanta::ipc::field("profitMargin", &orvanta::ProfitBreakdown::profit_margin),
               orvanta::ipc::field("formulaVersion", &orvanta::ProfitBreakdown::formula_version));
