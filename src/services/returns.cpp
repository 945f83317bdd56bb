#include "services/returns.hpp"

#include <algorithm>
#include <map>

#include "services/store_filter.hpp"
#include "util/saturating.hpp"

namespace orvanta {

namespace {

constexpr std::string_view SELECT_RETURNS =
    "SELECT id, store_id, sku, asin, reason, quantity, refund_amount, sellable, unsellable, units_sold, report_date "
    "FROM return_record";

}  // namespace

Result<std::string> upsert_return_record(db::Connection& connection, std::string_view id,
                                         ReturnRecordInput const& input)
{
    return db::query_one<std::string>(
        connection,
        "INSERT INTO return_record (id, store_id, sku, asin, reason, quantity, refund_amount, sellable, unsellable, "
        "units_sold, report_date) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11) "
        "ON CONFLICT(store_id, sku, reason, report_date) DO UPDATE SET asin = excluded.asin, "
        "quantity = excluded.quantity, refund_amount = excluded.refund_amount, sellable = excluded.sellable, "
        "unsellable = excluded.unsellable, units_sold = excluded.units_sold RETURNING id",
        {id, input.store_id, db::opt(input.sku), db::opt(input.asin), db::opt(input.reason), input.quantity,
         input.refund_amount, input.sellable, input.unsellable, input.units_sold, db::opt(input.report_date)},
        db::read_text0);
}

Result<std::vector<ReturnRecord>> query_return_records(db::Connection& connection,
                                                       std::optional<std::string> store_id)
{
    return store_filter::list<ReturnRecord>(connection, SELECT_RETURNS, {std::move(store_id), std::nullopt}, "sku",
                                            read_return_record_row);
}

Result<ReturnRecord> read_return_record_row(db::Row const& row)
{
    return ReturnRecord{
        .id = TRY(row.text(0)),
        .store_id = TRY(row.text(1)),
        .sku = TRY(row.opt_text(2)),
        .asin = TRY(row.opt_text(3)),
        .reason = TRY(row.opt_text(4)),
        .quantity = TRY(row.integer(5)),
        .refund_amount = TRY(row.real(6)),
        .sellable = TRY(row.integer(7)),
        .unsellable = TRY(row.integer(8)),
        .units_sold = TRY(row.integer(9)),
        .report_date = TRY(row.opt_text(10)),
    };
}

std::vector<ReturnStats> compute_return_stats(std::vector<ReturnRecord> const& records, double threshold)
{
    std::map<std::string, ReturnStats> by_sku;
    for (auto const& record : records) {
        auto key = record.sku.value_or("UNKNOWN");
        auto [it, created] = by_sku.try_emplace(key);
        auto& entry = it->second;
        if (created) {
            entry.sku = key;
            entry.asin = record.asin;
        }
        entry.total_quantity = saturating::add(entry.total_quantity, record.quantity);
        entry.refund_loss += record.refund_amount;
        entry.sellable = saturating::add(entry.sellable, record.sellable);
        entry.unsellable = saturating::add(entry.unsellable, record.unsellable);
        entry.units_sold = std::max(entry.units_sold, record.units_sold);
        if (!entry.asin) entry.asin = record.asin;
    }

    std::vector<ReturnStats> stats;
    stats.reserve(by_sku.size());
    for (auto& [sku, entry] : by_sku) {
        if (entry.units_sold >= 1) {
            entry.return_rate = static_cast<double>(entry.total_quantity) / static_cast<double>(entry.units_sold);
            entry.is_abnormal = *entry.return_rate > threshold;
        }
        stats.push_back(std::move(entry));
    }
    std::stable_sort(stats.begin(), stats.end(), [](ReturnStats const& a, ReturnStats const& b) {
        return a.return_rate.value_or(0) > b.return_rate.value_or(0);
    });
    return stats;
}

}  // namespace orvanta
