/*
 * Saves return rows keyed by store, SKU, reason and report date, lists them, and folds them into
 * one ReturnStats per SKU. Both query_return_stats and compute_return_stats pass their rows one at
 * a time to add_return_row, which fills a map ordered by SKU. finish_return_stats then derives
 * each rate against the threshold and sorts the result. query_return_stats reads only the figure
 * columns and fixes the adding order itself. compute_return_stats adds the records in whatever
 * order it is given.
 */
#include "services/returns.hpp"

#include <algorithm>
#include <functional>
#include <map>
#include <unordered_map>

#include <fmt/core.h>

#include "database/record_columns.hpp"
#include "database/store_filter.hpp"
#include "util/random.hpp"
#include "util/saturating.hpp"
#include "util/text.hpp"

namespace orvanta {

namespace {

// The column list comes from the ReturnRecord record description, so it matches the fields
// read_return_record_row expects.
std::string const SELECT_RETURNS = fmt::format("SELECT {} FROM return_record", db::select_list<ReturnRecord>());

}  // namespace

// Only the columns add_return_row uses, plus rowid, which query_return_stats sorts on within a
// SKU.
std::string_view const RETURN_FIGURES_SQL =
    "SELECT rowid, sku, asin, quantity, refund_amount, sellable, unsellable, units_sold FROM return_record";
std::string_view const STORE_RETURN_FIGURES_SQL =
    "SELECT rowid, sku, asin, quantity, refund_amount, sellable, unsellable, units_sold FROM return_record "
    "WHERE store_id = ?1";

store_filter::ListQuery const RETURN_LIST{SELECT_RETURNS, "sku"};

Result<std::string> upsert_return_record(db::Connection& connection, std::string_view id,
                                         ReturnRecordInput const& input)
{
    // Built once, on the first call. The id binds to ?1 and the input columns follow from ?2. When
    // the four key columns clash, every other input column takes the incoming value and the stored
    // id stays, so RETURNING answers the existing row's id, not the one passed in.
    static std::string const sql = fmt::format(
        "INSERT INTO return_record (id, {}) VALUES (?1, {}) "
        "ON CONFLICT(store_id, sku, reason, report_date) DO UPDATE SET {} RETURNING id",
        db::insert_columns<ReturnRecordInput>(), db::placeholders(db::column_names<ReturnRecordInput>().size(), 2),
        db::excluded_assignments<ReturnRecordInput>({"store_id", "sku", "reason", "report_date"}));
    auto params = db::record_params(input, {id});
    return db::query_one<std::string>(connection, sql, params, db::read_text0);
}

Result<std::string> save_return_record(db::Connection& connection, ReturnRecordInput const& input)
{
    // A blank store id fails before any write; no other field is checked here.
    if (text::is_blank(input.store_id)) return fail(AppError::invalid_input("store_id 不能为空"));
    // A fresh id is made on each call, but it is kept only when no row with the same key exists.
    return upsert_return_record(connection, new_uuid(), input);
}

db::Rows<ReturnRecord> query_return_records(db::Connection& connection, std::optional<std::string> store_id)
{
    // The returns table has no status, so only the store filter is given.
    return store_filter::rows<ReturnRecord>(connection, RETURN_LIST, {std::move(store_id), std::nullopt},
                                            read_return_record_row);
}

Result<ReturnRecord> read_return_record_row(db::Row const& row) { return db::read_record<ReturnRecord>(row); }

namespace {

using StatsBySku = std::map<std::string, ReturnStats, std::less<>>;

// Adds one row (a ReturnRecord, or the figures of one) to its SKU's entry.
// `last` is the entry of the row before: rows of one SKU that come together
// find their entry once.
template <typename Row>
void add_return_row(StatsBySku& by_sku, StatsBySku::iterator& last, Row const& row)
{
    // Rows without a SKU share the entry "UNKNOWN" with any rows whose SKU is that exact text.
    std::string_view key = row.sku ? std::string_view(*row.sku) : std::string_view("UNKNOWN");
    // The cached entry is reused when this row has the same key. std::map keeps iterators valid
    // across later inserts, so `last` stays usable.
    if (last == by_sku.end() || last->first != key) {
        last = by_sku.find(key);
        if (last == by_sku.end()) {
            last = by_sku.try_emplace(std::string(key)).first;
            last->second.sku = key;
            last->second.asin = row.asin;
        }
    }
    auto& entry = last->second;
    entry.total_quantity = saturating::add(entry.total_quantity, row.quantity);
    entry.refund_loss += row.refund_amount;
    entry.sellable = saturating::add(entry.sellable, row.sellable);
    entry.unsellable = saturating::add(entry.unsellable, row.unsellable);
    // units_sold is the largest value seen, not a sum: rows with 50 and 40 units sold give 50.
    entry.units_sold = std::max(entry.units_sold, row.units_sold);
    // The ASIN is the first non-null one in adding order, so that order decides it.
    if (!entry.asin) entry.asin = row.asin;
}

std::vector<ReturnStats> finish_return_stats(StatsBySku& by_sku, double threshold)
{
    std::vector<ReturnStats> stats;
    stats.reserve(by_sku.size());
    for (auto& [sku, entry] : by_sku) {
        // With no units sold the rate stays absent and the SKU is never abnormal. For example, 6
        // returned of 50 sold gives 0.12, which is abnormal against 0.08; a rate exactly at the
        // threshold is not.
        if (entry.units_sold >= 1) {
            entry.return_rate = static_cast<double>(entry.total_quantity) / static_cast<double>(entry.units_sold);
            entry.is_abnormal = *entry.return_rate > threshold;
        }
        // Entries are moved out, which leaves the map's values emptied.
        stats.push_back(std::move(entry));
    }
    // The map yields SKUs in ascending order, and the stable sort by descending rate keeps that
    // order among equal rates.
    std::stable_sort(stats.begin(), stats.end(), [](ReturnStats const& a, ReturnStats const& b) {
        return a.return_rate.value_or(0) > b.return_rate.value_or(0);
    });
    return stats;
}

}  // namespace

Result<std::vector<ReturnStats>> query_return_stats(db::Connection& connection,
                                                    std::optional<std::string> const& store_id, double threshold)
{
    struct Figures {
        int64_t rowid;
        std::optional<std::string> sku;
        std::optional<std::string> asin;
        int64_t quantity;
        double refund_amount;
        int64_t sellable;
        int64_t unsellable;
        int64_t units_sold;
    };
    // Any failing column read makes the read of that row fail with the same error.
    db::RowReader<Figures> const read = [](db::Row const& row) -> Result<Figures> {
        return Figures{
            .rowid = TRY(row.integer("rowid")),
            .sku = TRY(row.opt_text("sku")),
            .asin = TRY(row.opt_text("asin")),
            .quantity = TRY(row.integer("quantity")),
            .refund_amount = TRY(row.real("refund_amount")),
            .sellable = TRY(row.integer("sellable")),
            .unsellable = TRY(row.integer("unsellable")),
            .units_sold = TRY(row.integer("units_sold")),
        };
    };
    // With a store id, it binds as ?1. A failed query returns its error from this function.
    auto rows = store_id ? TRY(db::query<Figures>(connection, STORE_RETURN_FIGURES_SQL, {*store_id}, read))
                         : TRY(db::query<Figures>(connection, RETURN_FIGURES_SQL, {}, read));

    // The figures come off a covering index in its own order. They are added
    // up in the order of the return list instead, by SKU (rows without one
    // first) and in the order the rows were written within a SKU, so that
    // floating-point totals, capped counts and the first ASIN are the same
    // whichever way the rows were read.
    std::unordered_map<std::optional<std::string>, std::vector<size_t>> by_sku;
    // Row indexes are grouped by their raw SKU, with the null SKU forming its own group.
    for (size_t i = 0; i < rows.size(); ++i) by_sku[rows[i].sku].push_back(i);
    std::vector<std::pair<std::optional<std::string> const*, std::vector<size_t>*>> groups;
    groups.reserve(by_sku.size());
    for (auto& [sku, indexes] : by_sku) groups.emplace_back(&sku, &indexes);
    // std::optional orders an absent value before any text, so the null-SKU group comes first. The
    // pointers stay valid because by_sku is not changed after this point.
    std::sort(groups.begin(), groups.end(), [](auto const& a, auto const& b) { return *a.first < *b.first; });

    StatsBySku stats;
    auto last = stats.end();
    for (auto const& [sku, indexes] : groups) {
        // For example, rows read as rowid 7 (SKU B), 3 (no SKU) and 5 (SKU B) are added in the
        // order 3, 5, 7.
        std::sort(indexes->begin(), indexes->end(), [&](size_t a, size_t b) { return rows[a].rowid < rows[b].rowid; });
        for (auto at : *indexes) add_return_row(stats, last, rows[at]);
    }
    return finish_return_stats(stats, threshold);
}

std::vector<ReturnStats> compute_return_stats(std::vector<ReturnRecord> const& records, double threshold)
{
    StatsBySku by_sku;
    auto last = by_sku.end();
    // Records are added as given; the `last` cache saves a lookup only when rows of one SKU sit
    // next to each other.
    for (auto const& record : records) add_return_row(by_sku, last, record);
    return finish_return_stats(by_sku, threshold);
}

}  // namespace orvanta
